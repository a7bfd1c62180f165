/*
 * Gives each defect the plug-in reports a catalogue name, so checks and reports use these
 * constants rather than bare numbers. The names group them into four areas: parameter and
 * member-function const-ness, parameter annotations, bounds checks (pointer arithmetic, indexing,
 * decay, unchecked functions), and type checks (casts and uninitialised variables or members).
 */
#pragma once

// The defects of the plug-in, by catalogue name.
namespace Qor::Ombrix::DefectIds {

inline constexpr int ParamCouldBeConst = 26400;
inline constexpr int InParamCouldBeConst = 26401;
inline constexpr int InoutParamCouldBeConst = 26402;
inline constexpr int OutParamCouldBeConst = 26403;
inline constexpr int MemfunCouldBeConst = 26404;
inline constexpr int InParamNonConst = 26410;
inline constexpr int ByValueParamHasInAnno = 26450;
inline constexpr int PtrParamCouldBeRef = 26451;
inline constexpr int ConstPtrParamHasInAnno = 26452;
inline constexpr int NoPointerArithmetic = 26481;
inline constexpr int NoDynamicArrayIndexing = 26482;
inline constexpr int StaticIndexOutOfRange = 26483;
inline constexpr int NoUncheckedStdFunctions = 26484;
inline constexpr int NoArrayToPointerDecay = 26485;
inline constexpr int NoReinterpretCast = 26490;
inline constexpr int NoStaticDowncast = 26491;
inline constexpr int NoConstCast = 26492;
inline constexpr int NoCstyleCast = 26493;
inline constexpr int VarUseBeforeInit = 26494;
inline constexpr int MemberUninit = 26495;

}  // namespace Qor::Ombrix::DefectIds
