/*
 * SkipCasts follows the first child down a chain of casts to the first non-cast. Record copies
 * every field through the accessors, so a field the operator does not carry comes out at its
 * default.
 */
#include "cfg/expr/Expression.h"

namespace Qor::IR {

const Expression* Expression::SkipCasts() const {
    const Expression* current = this;
    while (IsCastOperator(current->GetKind())) {
        const Expression* operand = current->GetChild(0);
        // A cast whose first child is null ends the walk and is itself returned.
        if (operand == nullptr) {
            break;
        }
        current = operand;
    }
    return current;
}

ExpressionRecord Expression::Record() const {
    ExpressionRecord record;
    record.kind = GetKind();
    record.type = GetType();
    record.children = GetChildren();
    record.isNotDefiningOccurrence = IsNotDefiningOccurrence();
    record.temporaryValue = GetTemporaryValue();
    record.symbol = GetSymbol();
    record.hasIntegerValue = HasIntegerValue();
    // For an AnnotationPrimitive this holds the primitive kind, even though hasIntegerValue is
    // false.
    record.integerValue = GetIntegerValue();
    record.hasFloatValue = IsFloatConstant();
    record.floatValue = GetFloatValue();
    record.stringValue = GetStringValue();
    record.wideStringValue = GetWideStringValue();
    record.typeOperand = GetTypeOperand();
    record.parameterIndex = GetParameterIndex();
    record.name = GetName();
    record.primitiveKind = GetPrimitiveKind();
    record.castKind = GetCastKind();
    return record;
}

}  // namespace Qor::IR
