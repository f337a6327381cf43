// A list of elements that scripts name by ID, each element in it at most once. Beside the list
// the IDs are kept in list order, and once the list is long an index by ID as well, so that the
// earliest added element with an ID is found without walking the list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/list.h"

template <class T>
class IDList {
public:
    // Filed under the element's ID as it is now; a later change of the ID goes through SetID.
    void AddLast(std::shared_ptr<T> element) {
        T* raw = element.get();
        // Room first, so that the push below cannot fail; in steps, as push_back would grow it.
        if (entries_.size() == entries_.capacity()) entries_.reserve(2 * entries_.size() + 8);
        list_.AddLast(std::move(element));
        entries_.push_back({raw->ID, added_++, raw});
        if (indexed_) {
            File(entries_.back());
        } else if (entries_.size() > scanned) {
            indexed_ = true;
            for (const Entry& e : entries_) File(e);
        }
    }

    // False when the element is not in the list.
    bool Remove(const std::shared_ptr<T>& element) {
        if (!list_.Remove(element)) return false;
        const size_t at = Locate(element.get());
        const Entry gone = entries_[at];
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        if (indexed_) Unfile(gone);
        return true;
    }

    void Clear() {
        list_.Clear();
        entries_.clear();
        index_.clear();
        indexed_ = false;
    }

    // Gives an element of this list a new ID; among equal IDs it keeps its place by age.
    void SetID(T& element, int id) {
        Entry& entry = entries_[Locate(&element)];
        const Entry old = entry;
        entry.id = id;
        element.ID = id;
        if (indexed_) {
            Unfile(old);
            File(entry);
        }
    }

    // The earliest added element with the ID; null when there is none.
    T* Find(int id) const {
        if (!indexed_) {
            for (const Entry& e : entries_) {
                if (e.id == id) return e.element;
            }
            return nullptr;
        }
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : it->second.element;
    }

    int Count() const { return list_.Count(); }
    bool IsEmpty() const { return list_.IsEmpty(); }
    std::shared_ptr<T> ValueAtIndex(int index) const { return list_.ValueAtIndex(index); }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    // Up to this many elements a scan of the IDs beats a look-up in an index.
    static constexpr size_t scanned = 8;

    struct Entry {
        int id;
        uint64_t age;  // order of adding
        T* element;
    };
    struct Filed {
        uint64_t age;  // of the earliest element with the ID
        T* element;    // the earliest
        int count;     // of elements with the ID
    };

    // Where the element's entry stands; searched from the end, where AddObject's new object is.
    size_t Locate(const T* element) const {
        size_t at = entries_.size() - 1;
        while (entries_[at].element != element) --at;
        return at;
    }

    void File(const Entry& e) {
        auto [it, fresh] = index_.try_emplace(e.id, Filed{e.age, e.element, 0});
        Filed& f = it->second;
        if (!fresh && e.age < f.age) f = {e.age, e.element, f.count};
        ++f.count;
    }

    void Unfile(const Entry& e) {
        auto it = index_.find(e.id);
        Filed& f = it->second;
        if (--f.count == 0) {
            index_.erase(it);
        } else if (f.element == e.element) {
            // The earliest left: the next one with the ID, found by one scan.
            for (const Entry& rest : entries_) {
                if (rest.id == e.id) {
                    f = {rest.age, rest.element, f.count};
                    break;
                }
            }
        }
    }

    platform::TList<std::shared_ptr<T>> list_;
    std::vector<Entry> entries_;             // in list order
    std::unordered_map<int, Filed> index_;   // every entry, once the list has been long
    bool indexed_ = false;
    uint64_t added_ = 0;
};
