/*
 * Tests IDList's Find against a plain walk of the list, which returns the first element in list
 * order with a given ID. The walk is checked after removing, re-adding, changing IDs and clearing,
 * both on a fixed script and through random steps.
 */
#include "mirrorpuzzle/idlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// The test element. Walk and the test compare elements only by ID.
struct Element {
    int ID = 0;
};
using Ptr = std::shared_ptr<Element>;

// What Find must give: the first element of the list with the ID.
Element* Walk(const IDList<Element>& list, int id) {
    // List order is the order of AddLast calls among the elements still present, so the first
    // match is the earliest of them.
    for (const Ptr& e : list) {
        if (e->ID == id) return e.get();
    }
    return nullptr;
}

// With filler 20, each duplicate is followed by 20 / 3 = 6 elements with IDs 100–105, giving 21
// elements in all. SetID changes the ID in place and not the position in the list, so same[1] is
// the first with ID 5 again once its ID returns to 5.
TEST(IDList, EarliestWithTheIdAfterRemovalAndReAdding) {
    // Short lists are scanned, long ones indexed; both must agree with a walk of the list.
    for (int filler : {0, 20}) {
        IDList<Element> list;
        std::vector<Ptr> same;
        for (int i = 0; i < 3; ++i) {
            same.push_back(std::make_shared<Element>(Element{5}));
            list.AddLast(same.back());
            for (int k = 0; k < filler / 3; ++k) list.AddLast(std::make_shared<Element>(Element{100 + k}));
        }
        EXPECT_EQ(list.Find(5), same[0].get()) << filler;
        ASSERT_TRUE(list.Remove(same[0]));
        EXPECT_FALSE(list.Remove(same[0])) << "no longer in the list";
        EXPECT_EQ(list.Find(5), same[1].get()) << filler;
        list.AddLast(same[0]);  // back, now the latest with the ID
        EXPECT_EQ(list.Find(5), same[1].get()) << filler;
        list.SetID(*same[1], 6);
        EXPECT_EQ(list.Find(5), same[2].get()) << filler;
        EXPECT_EQ(list.Find(6), same[1].get()) << filler;
        list.SetID(*same[1], 5);  // keeps its age: earlier than the others again
        EXPECT_EQ(list.Find(5), same[1].get()) << filler;
        EXPECT_EQ(list.Find(7), nullptr) << filler;
        list.Clear();
        EXPECT_EQ(list.Find(5), nullptr) << filler;
        EXPECT_TRUE(list.IsEmpty());
    }
}

// The seed equals the ID count, so every run repeats. Ops 0–3 add (also whenever the list is
// empty), 4–5 remove a random element, 6–7 re-add the last removed one, 8 changes an ID, and 9
// clears with a chance of 1 in 50. After each step the count must match, and Find must agree with
// Walk for every ID from −1 to `ids`, both ends lying outside the generated range.
TEST(IDList, AgreesWithAWalkThroughRandomChanges) {
    for (int ids : {3, 40}) {  // few IDs: many duplicates; more: the list grows long
        std::mt19937 random(ids);
        IDList<Element> list;
        std::vector<Ptr> in, out;
        for (int step = 0; step < 3000; ++step) {
            const int op = static_cast<int>(random() % 10);
            if (op < 4 || in.empty()) {
                in.push_back(std::make_shared<Element>(Element{static_cast<int>(random() % ids)}));
                list.AddLast(in.back());
            } else if (op < 6) {
                const size_t at = random() % in.size();
                ASSERT_TRUE(list.Remove(in[at]));
                out.push_back(in[at]);
                in.erase(in.begin() + static_cast<long>(at));
            } else if (op < 8 && !out.empty()) {
                in.push_back(out.back());
                out.pop_back();
                list.AddLast(in.back());
            } else if (op < 9) {
                list.SetID(*in[random() % in.size()], static_cast<int>(random() % ids));
            } else if (random() % 50 == 0) {
                list.Clear();
                in.clear();
            }
            ASSERT_EQ(list.Count(), static_cast<int>(in.size()));
            for (int id = -1; id <= ids; ++id) {
                ASSERT_EQ(list.Find(id), Walk(list, id)) << "step " << step << ", id " << id;
            }
        }
    }
}

}  // namespace
