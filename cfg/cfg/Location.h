#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "utility/ReferenceCounted.h"

namespace Qor::IR {

// A source position. Locations are made and kept by a LocationManager; nodes
// refer to them by pointer.
struct Location {
    static constexpr std::uint32_t kNoOrdinal = ~std::uint32_t{0};

    std::string_view fileName;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    // The location's place in its manager's creation order, for tables
    // indexed by location (dense within one manager, not unique across
    // managers); kNoOrdinal for one made elsewhere.
    std::uint32_t ordinal = kNoOrdinal;
};

// Where an expression or a declared entity stands in the source, as a
// diagnostic shows it. All locations are in one file: the place in the user's
// file (for code that comes from a macro, the macro's use there).
struct SourcePlace {
    const Location* begin = nullptr;  // the first character
    const Location* end = nullptr;    // one past the last character
    const Location* focus = nullptr;  // the point a diagnostic names: an operator, a name
    // For code spelled inside a macro defined in a user file: where the code
    // is spelled; else null.
    const Location* spelling = nullptr;
    // The code is spelled inside a macro of a system header.
    bool inSystemMacro = false;
};

class Expression;
class Symbol;

// Works out places the builder of the IR recorded as handles: an opaque value
// only the builder can turn into a place (a front end keeps its own record of
// the code, and looks up line and column only for the places asked for; a
// reader of stored IR keeps the stored places, checked, until asked for).
class PlaceResolver {
public:
    virtual ~PlaceResolver() = default;
    // The place `handle` stands for; it has a focus.
    virtual SourcePlace Resolve(std::uintptr_t handle) = 0;
};

// Owns locations and the file names they share. Pointers returned stay valid
// for the manager's life. Interning: the same (file, line, column) gives the
// same Location*.
//
// It also keeps the source place of expressions and declared symbols, as the
// builder of the IR knew them; entities with no recorded place have none (an
// expression the builder made up, IR read back from storage). A place may be
// recorded as a handle of the place resolver, worked out when first asked for
// (by GetPlace, which then caches it: not for concurrent readers while
// handles are pending).
class LocationManager : public Utility::ReferenceCounted {
public:
    // Records the place of `expression` unless it has one already; a place
    // with no focus is not recorded.
    virtual void SetPlace(const Expression* expression, const SourcePlace& place) = 0;
    virtual void SetPlace(const Symbol* symbol, const SourcePlace& place) = 0;
    // Records the place as a handle of the place resolver, unless the entity
    // has a place (worked out or not) already or there is no resolver.
    virtual void SetPlaceHandle(const Expression* expression, std::uintptr_t handle) = 0;
    virtual void SetPlaceHandle(const Symbol* symbol, std::uintptr_t handle) = 0;
    // Whether a place is recorded (GetPlace gives it).
    virtual bool HasPlace(const Expression* expression) const = 0;
    virtual bool HasPlace(const Symbol* symbol) const = 0;
    // The recorded place, or null.
    virtual const SourcePlace* GetPlace(const Expression* expression) const = 0;
    virtual const SourcePlace* GetPlace(const Symbol* symbol) const = 0;

    // The resolver of place handles (not owned; null: none). While there is
    // none, places recorded as handles and not yet worked out are absent.
    // Handles pending with a resolver the manager owns (AdoptPlaceResolver)
    // are worked out first, and that resolver is freed.
    virtual void SetPlaceResolver(PlaceResolver* resolver) = 0;
    // As SetPlaceResolver, but the manager owns `resolver` and keeps it for
    // its own life (or until another resolver is set): for places that need
    // nothing outside the manager to be worked out.
    virtual void AdoptPlaceResolver(std::unique_ptr<PlaceResolver> resolver) = 0;
    // Works out every place still recorded as a handle (before the resolver
    // goes, for IR kept or stored past it).
    virtual void ResolvePlaces() = 0;

    // The name a function or field of a template instantiation has in the
    // template itself ("Stack<T>::size" for "Stack<int>::size"), so that a
    // finding merged from several instantiations names the code the user
    // wrote. Setting it again replaces it; an empty name removes it. Empty for
    // entities that come from no template.
    virtual void SetTemplateName(const Symbol* symbol, std::string_view name) = 0;
    virtual std::string_view GetTemplateName(const Symbol* symbol) const = 0;

    virtual const Location* MakeLocation(std::string_view fileName, std::uint64_t line,
                                         std::uint64_t column) = 0;
    // The shared copy of a file name.
    virtual std::string_view InternFileName(std::string_view fileName) = 0;
    virtual std::size_t GetLocationCount() const = 0;
};

// Makes a location manager (reference count 1, owned by the caller).
LocationManager* CreateLocationManager();

}  // namespace Qor::IR
