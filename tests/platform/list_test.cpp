/*
 * Checks TList over shared_ptr elements: an ordered list whose range-for walk carries on correctly
 * when elements are removed mid-walk, the one under the walk included, or when the list is
 * cleared. The Fixture keeps a second owner of each element in items, so a test can name an
 * element by id and remove it by pointer while walking. Remove matches by pointer identity, not by
 * id, and takes the first match only. Ownership is shared: an element dies when its last holder,
 * whether the list or an iterator, lets go.
 */
#include "platform/list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::TList;

namespace {

// The id only tells elements apart; two Items with equal ids are still different elements.
struct Item {
    int id;
};
using Ptr = std::shared_ptr<Item>;

// Builds the list 1..n, so items[id - 1] holds the element with that id.
struct Fixture {
    TList<Ptr> list;
    std::vector<Ptr> items;
    explicit Fixture(int n) {
        for (int i = 1; i <= n; ++i) {
            items.push_back(std::make_shared<Item>(Item{i}));
            list.AddLast(items.back());
        }
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const Ptr& p : list) ids.push_back(p->id);
        return ids;
    }
};

using Ids = std::vector<int>;

// Worked case "the next and the current": standing on 2, removing 3 and then 2 sends the walk on
// to 4, so 3 is never visited and 1, 4, 5 are left.
TEST(TList, WalkToleratesRemovalDuringIt) {
    struct Case {
        const char* name;
        int at;            // id of the element the walk stands on
        Ids remove;        // ids removed while standing there
        Ids visited;
        Ids left;
    } cases[] = {
        {"the current", 3, {3}, {1, 2, 3, 4, 5}, {1, 2, 4, 5}},
        {"an earlier one", 3, {1}, {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
        {"a later one", 2, {4}, {1, 2, 3, 5}, {1, 2, 3, 5}},
        {"the current, then the next", 2, {2, 3}, {1, 2, 4, 5}, {1, 4, 5}},
        {"the current and every later one", 3, {3, 4, 5}, {1, 2, 3}, {1, 2}},
        {"the first while on it", 1, {1}, {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
        {"the last while on it", 5, {5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {"the next and the current", 2, {3, 2}, {1, 2, 4, 5}, {1, 4, 5}},
    };
    for (const auto& c : cases) {
        Fixture f(5);
        Ids visited;
        for (const Ptr& p : f.list) {
            visited.push_back(p->id);
            if (p->id != c.at) continue;
            // Each removed id is present exactly once, so every Remove must report true.
            for (int id : c.remove) EXPECT_TRUE(f.list.Remove(f.items[id - 1])) << c.name;
        }
        EXPECT_EQ(visited, c.visited) << c.name;
        EXPECT_EQ(f.Ids(), c.left) << c.name;
        EXPECT_EQ(f.list.Count(), static_cast<int>(c.left.size())) << c.name;
    }
}

TEST(TList, RemovingEveryElementOnTheWayEmptiesTheList) {
    Fixture f(4);
    Ids visited;
    for (const Ptr& p : f.list) {
        visited.push_back(p->id);
        // Removing the element under the walk at each step must still reach every later element.
        f.list.Remove(p);
    }
    EXPECT_EQ(visited, (Ids{1, 2, 3, 4}));
    EXPECT_TRUE(f.list.IsEmpty());
    f.list.AddLast(f.items[0]);
    EXPECT_EQ(f.Ids(), (Ids{1})) << "the emptied list takes new elements";
}

TEST(TList, ClearDuringAWalkEndsIt) {
    Fixture f(4);
    Ids visited;
    for (const Ptr& p : f.list) {
        visited.push_back(p->id);
        // Clear while standing on 2 ends the walk there, so 3 and 4 are never visited.
        if (p->id == 2) f.list.Clear();
    }
    EXPECT_EQ(visited, (Ids{1, 2}));
    EXPECT_EQ(f.list.Count(), 0);
}

TEST(TList, CountIndexAndRemoveOfTheFirstEqualElement) {
    Fixture f(3);
    f.list.AddLast(f.items[0]);  // 1 2 3 1
    EXPECT_EQ(f.list.Count(), 4);
    EXPECT_FALSE(f.list.IsEmpty());
    EXPECT_EQ(f.list.ValueAtIndex(0)->id, 1);
    EXPECT_EQ(f.list.ValueAtIndex(2)->id, 3);
    EXPECT_EQ(f.list.ValueAtIndex(3)->id, 1);
    // Indexes past the end or below zero give nullptr rather than failing.
    EXPECT_EQ(f.list.ValueAtIndex(4), nullptr);
    EXPECT_EQ(f.list.ValueAtIndex(-1), nullptr);

    // Only the first of the two equal pointers goes, which leaves 2 3 1.
    EXPECT_TRUE(f.list.Remove(f.items[0]));
    EXPECT_EQ(f.Ids(), (Ids{2, 3, 1}));
    EXPECT_FALSE(f.list.Remove(std::make_shared<Item>(Item{2}))) << "equal id, other object";
    EXPECT_EQ(f.list.Count(), 3);
}

TEST(TList, OwnsItsElementsUntilTheyLeave) {
    std::weak_ptr<Item> removed, cleared, destroyed;
    {
        TList<Ptr> list;
        auto a = std::make_shared<Item>(Item{1});
        auto b = std::make_shared<Item>(Item{2});
        auto c = std::make_shared<Item>(Item{3});
        // Weak pointers watch each element; after the moves, the list holds the only strong
        // reference.
        removed = a, cleared = b, destroyed = c;
        list.AddLast(std::move(a));
        list.AddLast(std::move(b));
        EXPECT_FALSE(removed.expired());
        // The pointer from lock() is a temporary that is gone at the end of the statement, so the
        // element expires once Remove drops the list's reference.
        list.Remove(removed.lock());
        EXPECT_TRUE(removed.expired());
        list.Clear();
        EXPECT_TRUE(cleared.expired());
        list.AddLast(std::move(c));
        EXPECT_FALSE(destroyed.expired());
    }
    EXPECT_TRUE(destroyed.expired());
}

TEST(TList, ElementRemovedUnderTheWalkLivesUntilTheWalkMovesOn) {
    Fixture f(2);
    std::weak_ptr<Item> first = f.items[0];
    // Clearing items leaves the list as the only owner of each element.
    f.items.clear();
    for (const Ptr& p : f.list) {
        if (p->id == 1) {
            f.list.Remove(p);
            EXPECT_EQ(p->id, 1) << "the element under the walk is still whole";
        }
    }
    // Once the walk has moved on, nothing holds element 1 any more.
    EXPECT_TRUE(first.expired());
}

TEST(TList, NestedWalksAndCopiedIteratorsKeepTheirPlace) {
    Fixture f(5);
    Ids outer, inner;
    for (const Ptr& p : f.list) {
        outer.push_back(p->id);
        if (p->id != 2) continue;
        for (const Ptr& q : f.list) {  // the inner walk removes both nodes the walks stand on
            inner.push_back(q->id);
            if (q->id == 3) {
                f.list.Remove(f.items[1]);
                f.list.Remove(f.items[2]);
            }
        }
    }
    // The outer walk stood on 2 when the inner walk removed 2 and 3, yet the outer walk goes on at
    // 4.
    EXPECT_EQ(outer, (Ids{1, 2, 4, 5}));
    EXPECT_EQ(inner, (Ids{1, 2, 3, 4, 5}));

    // A copied iterator keeps its own place: copy stays on 1 and it stays on 4, though both nodes
    // are removed and items no longer holds them.
    auto it = f.list.begin();  // on 1
    auto copy = it;
    ++it;  // on 4
    f.list.Remove(f.items[0]);
    f.list.Remove(f.items[3]);
    f.items.clear();
    EXPECT_EQ((*copy)->id, 1) << "a copy holds its removed node";
    EXPECT_EQ((*it)->id, 4);
    copy = it;
    ++copy;
    EXPECT_EQ((*copy)->id, 5);
    // Advancing from the removed 4 reaches 5, and two iterators on one node compare equal.
    ++it;
    EXPECT_TRUE(it == copy);
    ++it;
    EXPECT_TRUE(it == f.list.end());
    EXPECT_EQ(f.Ids(), (Ids{5}));
}

}  // namespace
