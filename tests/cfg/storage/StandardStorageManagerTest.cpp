/*
 * Tests the generic storage manager through a small Item kind. When writing, it numbers each
 * requested object after its declared dependencies and emits a tagged section: records first, then
 * a length-prefixed block of second-part fixups. When reading, it rebuilds the objects but applies
 * fixups only at CompleteRead. ItemStorageManager supplies the per-object hooks. WriteSection
 * drives the call order writing needs: BeginWrite, Request, RequestDeferred until false,
 * WriteSection, EndWrite. Assertion failures are observed as a RukException plus the last recorded
 * condition, and malformed input as IOException messages.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cfg/configuration/Diagnostics.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/StandardStorageManager.h"
#include "utility/Assert.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

namespace Qor::IO {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Utility::RefPtr;

// A test object kind: a label, references written in its record (declared as
// dependencies), one reference written in its record but not declared
// (a faulty dependency walk), and one reference in its second part.
struct Item {
    Item() = default;
    explicit Item(std::string l) : label(std::move(l)) {}
    std::string label;
    std::vector<Item*> refs;
    Item* undeclared = nullptr;
    Item* later = nullptr;
    std::uint32_t ordinal = ~std::uint32_t{0};  // given to the manager when it uses ordinals
};

// Each record holds the label, the ref count, each ref's id and the undeclared id. IdOf gives 0
// for null, as the first test shows.
class ItemStorageManager : public C_StandardStorageManager<Item> {
public:
    ItemStorageManager() : C_StandardStorageManager<Item>("item", 1) {}
    // A deque keeps the addresses of earlier items stable as more are appended, and ObjectOf hands
    // out pointers to them.
    std::deque<Item> readItems;
    bool useOrdinals = false;

protected:
    std::uint32_t OrdinalOf(const Item* item) const override {
        return useOrdinals ? item->ordinal : kNoOrdinal;
    }
    // The return value says whether the item has a second part. Only items with a non-null later
    // get a fixup record, as SectionLayout shows.
    bool GetDependencies(Item* item, std::vector<Item*>& dependencies) override {
        dependencies.insert(dependencies.end(), item->refs.begin(), item->refs.end());
        return item->later != nullptr;
    }
    // The fixup target is requested here rather than declared as a dependency. This lets a second
    // part point forward or close a cycle, as a and d do in the round-trip test.
    void RequestFixupDependencies(Item* item) override { Request(item->later); }
    void WriteObject(Utility::BinaryWriter& w, Item* item) override {
        w.WriteText(item->label);
        w.WriteVarint(item->refs.size());
        for (Item* r : item->refs) {
            w.WriteVarint(IdOf(r));
        }
        w.WriteVarint(IdOf(item->undeclared));
    }
    void WriteFixup(Utility::BinaryWriter& w, Item* item) override {
        w.WriteVarint(IdOf(item->later));
    }
    Item* ReadObject(Utility::BinaryReader& r) override {
        Item& item = readItems.emplace_back();
        item.label = r.ReadText();
        std::uint64_t n = r.ReadVarint();
        // The count is passed to the reader's check before it bounds the loop.
        r.CheckCount(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            // ObjectOf resolves only ids already read. An id ahead of them fails with the id == 0
            // assertion, as the MalformedSections case shows.
            item.refs.push_back(ObjectOf(r.ReadVarint()));
        }
        item.undeclared = ObjectOf(r.ReadVarint());
        return &item;
    }
    void ReadFixup(Utility::BinaryReader& r, Item* item) override {
        item->later = ObjectOf(r.ReadVarint());
    }
};

// The recorded assertion is cleared first, so a condition left from an earlier failure is never
// reported. If f does not throw, a marker string is returned.
std::string InternalError(const std::function<void()>& f) {
    Utility::ClearLastAssertion();
    try {
        f();
    } catch (const Utility::RukException&) {
        return Utility::LastAssertion().condition;
    }
    return "<no RukException>";
}

std::string IOMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const Utility::IOException& e) {
        return e.what();
    }
    return "<no IOException>";
}

// RequestDeferred is repeated until it returns false. That way, objects requested while earlier
// requests are handled, such as fixup targets, are numbered before the section is written.
Bytes WriteSection(ItemStorageManager& sm, const std::vector<Item*>& roots) {
    sm.BeginWrite();
    for (Item* item : roots) {
        sm.Request(item);
    }
    while (sm.RequestDeferred()) {
    }
    Utility::MemoryBinaryWriter w;
    sm.WriteSection(w);
    sm.EndWrite();
    return w.ToVector();
}

TEST(StandardStorageManagerTest, DependenciesAreNumberedFirstAndEachObjectOnce) {
    Item a{"a"}, b{"b"}, c{"c"};
    a.refs = {&b, &c, nullptr};
    b.refs = {&c};
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    sm->BeginWrite();
    sm->Request(&a);
    sm->Request(&b);
    sm->Request(&a);
    sm->Request(nullptr);
    // Requesting a again, or requesting null, adds nothing, so the count covers only a, b and c.
    EXPECT_EQ(sm->GetWriteCount(), 3u);
    // Ids are given as each dependency walk completes, starting at 1: c, which b depends on, then
    // b, then a.
    EXPECT_EQ(sm->IdOf(&c), 1u);
    EXPECT_EQ(sm->IdOf(&b), 2u);
    EXPECT_EQ(sm->IdOf(&a), 3u);
    EXPECT_EQ(sm->IdOf(nullptr), 0u);
    Item stranger{"x"};
    // An object that was never requested has no id. Asking for one is an assertion failure rather
    // than 0.
    EXPECT_EQ(InternalError([&] { sm->IdOf(&stranger); }), "t == NULL");
    sm->EndWrite();
}

// Ids kept by ordinal number objects exactly as ids kept by address, whatever
// the ordinals: shared by objects of different managers, missing, far apart.
TEST(StandardStorageManagerTest, OrdinalsDoNotChangeTheSection) {
    std::deque<Item> items;
    const std::uint32_t none = ~std::uint32_t{0};
    for (std::uint32_t ordinal : {3u, 0u, 1u, 1u, none, 2u, 900000u, 0u, none, 4u, 5u, 3u}) {
        Item& item = items.emplace_back(std::to_string(items.size()));
        item.ordinal = ordinal;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t step : {1u, 5u}) {
            if (i + step < items.size()) {
                items[i].refs.push_back(&items[i + step]);
            }
        }
        // Item i's later is item (7 * i) mod 12. For example, item 3 points at item 9 and item 0
        // points at itself, so second parts reach back, forward and to self.
        items[i].later = &items[(i * 7) % items.size()];
    }
    std::vector<Item*> roots = {&items[0], &items[3], &items[11]};
    auto byAddress = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    auto byOrdinal = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    byOrdinal->useOrdinals = true;
    EXPECT_EQ(WriteSection(*byOrdinal, roots), WriteSection(*byAddress, roots));
    EXPECT_EQ(WriteSection(*byOrdinal, roots), WriteSection(*byAddress, roots));  // reused

    items[9].refs.push_back(&items[2]);  // a cycle through objects sharing ordinal 1
    // With the new ref, the path 2 -> 3 -> 4 -> 9 -> 2 follows steps of 1, 1, 5 and the added
    // edge. It is caught when ids are kept by ordinal as well.
    EXPECT_EQ(InternalError([&] { WriteSection(*byOrdinal, roots); }),
              "!\"Cyclic reference between stored objects\"");
}

TEST(StandardStorageManagerTest, SectionLayout) {
    Item a{"a"}, b{"b"};
    a.refs = {&b};
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    Bytes bytes = WriteSection(*sm, {&a});
    EXPECT_EQ(bytes, (Bytes{'i', 't', 'e', 'm', 2,  // tag, object count
                            1, 'b', 0, 0,           // b: label, no refs, no undeclared
                            1, 'a', 1, 1, 0,        // a: label, refs [1], no undeclared
                            0}));                   // empty fixup block
    b.later = &a;
    bytes = WriteSection(*sm, {&a});
    EXPECT_EQ(bytes, (Bytes{'i', 't', 'e', 'm', 2, 1, 'b', 0, 0, 1, 'a', 1, 1, 0, 3, 1, 1,
                            2}));  // block: 3 bytes, one fixup, b (id 1) -> a (id 2)
}

TEST(StandardStorageManagerTest, RoundTripAppliesSecondPartsAfterAllSections) {
    Item a{"a"}, b{"b"}, d{"d"};
    a.refs = {&b};
    a.later = &d;  // d is requested only through a's second part
    d.later = &a;
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    Bytes bytes = WriteSection(*sm, {&a});
    Utility::MemoryBinaryReader r(bytes.data(), bytes.size());
    sm->BeginRead();
    sm->ReadSection(r);
    ASSERT_EQ(sm->GetReadCount(), 3u);
    // Ids follow write order: b is 1 and a is 2. d is 3 because it is requested only by
    // RequestDeferred, after a's walk.
    Item* ra = sm->ObjectOf(2);
    Item* rd = sm->ObjectOf(3);
    EXPECT_EQ(ra->label, "a");
    EXPECT_EQ(ra->later, nullptr);  // not yet
    sm->CompleteRead();
    EXPECT_EQ(ra->later, rd);
    EXPECT_EQ(rd->later, ra);
    EXPECT_EQ(ra->refs, std::vector<Item*>{sm->ObjectOf(1)});
    // Id 0 reads back as null. Id 4 lies past the three objects read.
    EXPECT_EQ(sm->ObjectOf(0), nullptr);
    EXPECT_EQ(InternalError([&] { sm->ObjectOf(4); }), "id == 0");
    // BeginRead asserts that the read table is empty, so EndRead must come before the manager
    // reads again.
    EXPECT_EQ(InternalError([&] { sm->BeginRead(); }), "read_.size() == 0");
    sm->EndRead();
    EXPECT_EQ(sm->GetReadCount(), 0u);
}

TEST(StandardStorageManagerTest, ReferenceToAnObjectWrittenLaterFails) {
    Item a{"a"}, b{"b"};
    a.undeclared = &b;  // written by a's record, but not declared as a dependency
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    sm->BeginWrite();
    sm->Request(&a);
    sm->Request(&b);
    Utility::MemoryBinaryWriter w;
    // a gets id 1 and b gets id 2. Writing a's record refers to id 2, which is above the record
    // being written, and the manager rejects this because reading can resolve only earlier ids.
    EXPECT_EQ(InternalError([&] { sm->WriteSection(w); }),
              "current_ == 0 || iter->second <= current_");
    sm->EndWrite();
}

TEST(StandardStorageManagerTest, BeginWriteRequiresEmptyTables) {
    Item a{"a"};
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    sm->BeginWrite();
    sm->Request(&a);
    // Tables filled by Request stay filled until EndWrite, and only then may a new write begin.
    EXPECT_EQ(InternalError([&] { sm->BeginWrite(); }), "written_.size() == 0");
    sm->EndWrite();
    EXPECT_NO_THROW(sm->BeginWrite());
}

TEST(StandardStorageManagerTest, CyclicDependenciesAreAnInternalError) {
    Item a{"a"}, b{"b"};
    a.refs = {&b};
    b.refs = {&a};
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    sm->BeginWrite();
    // Request walks the declared dependencies and detects a -> b -> a during that walk.
    EXPECT_EQ(InternalError([&] { sm->Request(&a); }),
              "!\"Cyclic reference between stored objects\"");
    sm->EndWrite();
}

TEST(StandardStorageManagerTest, DeepDependencyChainsNeedNoDeepStack) {
    // At this depth a recursive walk would need a very deep stack. Passing shows that writing and
    // reading handle the chain without that.
    constexpr std::size_t kDepth = 200000;
    std::vector<Item> chain(kDepth);
    for (std::size_t i = 0; i + 1 < kDepth; ++i) {
        chain[i].refs = {&chain[i + 1]};
    }
    auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
    Bytes bytes = WriteSection(*sm, {&chain[0]});
    Utility::MemoryBinaryReader r(bytes.data(), bytes.size());
    sm->BeginRead();
    sm->ReadSection(r);
    EXPECT_EQ(sm->GetReadCount(), kDepth);
    // The last link has no refs and is numbered 1, so the root gets id kDepth and its ref is id
    // kDepth - 1.
    EXPECT_EQ(sm->ObjectOf(kDepth)->refs[0], sm->ObjectOf(kDepth - 1));
}

TEST(StandardStorageManagerTest, MalformedSections) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;  // IOException message, or internal error when prefixed by "!"
    } cases[] = {
        {"huge count",
         {'i', 't', 'e', 'm', 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10},
         "Bad data"},
        {"cut record", {'i', 't', 'e', 'm', 2, 1, 'b', 0, 0}, "End of file"},
        {"reference beyond the objects read", {'i', 't', 'e', 'm', 1, 1, 'a', 0, 5, 0}, "!id == 0"},
        {"fixup block longer than the data", {'i', 't', 'e', 'm', 0, 100, 1}, "Bad data"},
        {"fixup for id 0", {'i', 't', 'e', 'm', 1, 1, 'a', 0, 0, 3, 1, 0, 0}, "Bad data"},
        {"fixup block with trailing bytes",
         {'i', 't', 'e', 'm', 1, 1, 'a', 0, 0, 4, 1, 1, 1, 9},
         "Bad data"},
        {"wrong tag", {'i', 't', 'e', 'x', 0, 0}, "!Format error"},
    };
    // Each case uses a fresh manager and reader, so a failed read leaves nothing behind for the
    // next case.
    for (const Case& c : cases) {
        auto sm = RefPtr<ItemStorageManager>::Adopt(new ItemStorageManager());
        Utility::MemoryBinaryReader r(c.bytes.data(), c.bytes.size());
        sm->BeginRead();
        auto read = [&] {
            sm->ReadSection(r);
            sm->CompleteRead();
        };
        std::string expected = c.message;
        // Internal errors also emit diagnostics, which this sink discards. IO errors are compared
        // by their message.
        if (expected[0] == '!') {
            Configuration::ScopedDiagnosticSink quiet([](std::string_view) {});
            EXPECT_EQ(InternalError(read), expected.substr(1)) << c.what;
        } else {
            EXPECT_EQ(IOMessage(read), expected) << c.what;
        }
    }
}

}  // namespace
}  // namespace Qor::IO
