#pragma once

#include <cstdint>
#include <string_view>

#include "utility/WideString.h"

namespace Qor::Ombrix {

// The one host behind every address the plug-in gives out (catalogue owner,
// help pages).
inline constexpr std::u16string_view kHelpHost = u"https://sentrel.dev";

// Link numbers of the rules' help pages.
namespace HelpLinks {
inline constexpr std::uint32_t Bounds1 = 620413;
inline constexpr std::uint32_t Bounds2 = 620414;
inline constexpr std::uint32_t Bounds3 = 620415;
inline constexpr std::uint32_t Bounds4 = 620416;
inline constexpr std::uint32_t Type1 = 620417;
inline constexpr std::uint32_t Type2 = 620418;
inline constexpr std::uint32_t Type3 = 620419;
inline constexpr std::uint32_t Type4 = 620420;
inline constexpr std::uint32_t Type5 = 620421;
inline constexpr std::uint32_t Type6 = 620422;
}  // namespace HelpLinks

// The help address of link `linkId`: kHelpHost + "/fwlink/p/?LinkID=" + linkId.
Utility::WideString HelpAddress(std::uint32_t linkId);

// `text` followed by the rule tag and help link that close every message:
// WithRuleLink(u"No array to pointer decay. ", u"bounds.3", HelpLinks::Bounds3)
// gives "No array to pointer decay. (bounds.3: <help address>)". The result can
// serve as a Format format when `text` holds conversions.
Utility::WideString WithRuleLink(std::u16string_view text, std::u16string_view ruleTag,
                                 std::uint32_t linkId);

}  // namespace Qor::Ombrix
