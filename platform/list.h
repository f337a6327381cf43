// An ordered list whose walk tolerates removing any element, the current one included.
#pragma once
#include <utility>

namespace platform {

template <class T>
class TList {
    // A node is held by the link that leads to it and by every walk standing on it, counted
    // without atomics: a list belongs to one thread, and a step of a walk costs two plain adds.
    struct Node {
        T value;
        Node* next = nullptr;  // holds the next node, also once this node is removed
        Node* prev = nullptr;
        int holds = 0;
        bool removed = false;
    };

    static void Hold(Node* n) {
        if (n) ++n->holds;
    }
    // A node nobody holds goes, and with it its hold on the next one.
    static void Release(Node* n) {
        while (n && --n->holds == 0) {
            Node* next = n->next;
            delete n;
            n = next;
        }
    }

public:
    class iterator {
    public:
        explicit iterator(Node* node) : node_(skip(node)) { Hold(node_); }
        iterator(const iterator& other) : node_(other.node_) { Hold(node_); }
        iterator& operator=(const iterator& other) {
            Hold(other.node_);
            Release(node_);
            node_ = other.node_;
            return *this;
        }
        ~iterator() { Release(node_); }

        T& operator*() const { return node_->value; }
        T* operator->() const { return &node_->value; }
        iterator& operator++() {
            Node* next = skip(node_->next);
            Hold(next);  // before letting go: the current node may be what keeps it
            Release(node_);
            node_ = next;
            return *this;
        }
        bool operator==(const iterator& other) const { return node_ == other.node_; }

    private:
        // A removed node keeps its next link, so a walk standing on it goes on where it was.
        static Node* skip(Node* node) {
            while (node && node->removed) node = node->next;
            return node;
        }
        Node* node_;
    };

    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() { Clear(); }

    void AddLast(T value) {
        Node* node = new Node{std::move(value)};
        node->holds = 1;  // the link from the last node or from first_
        node->prev = last_;
        if (last_) {
            last_->next = node;
        } else {
            first_ = node;
        }
        last_ = node;
        ++count_;
    }

    // Removes the first element equal to value; false when there is none.
    bool Remove(const T& value) {
        for (Node* n = first_; n; n = n->next) {
            if (n->value == value) {
                unlink(n);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        while (first_) unlink(first_);
    }

    int Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    // The element at a 0-based index; a default value when the index is out of range.
    T ValueAtIndex(int index) const {
        if (index < 0) return T{};
        for (Node* n = first_; n; n = n->next) {
            if (index-- == 0) return n->value;
        }
        return T{};
    }

    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

private:
    void unlink(Node* n) {
        n->removed = true;
        Node* next = n->next;  // n keeps its own hold on it for walks standing on n
        Hold(next);            // for the link that now leads past n
        if (next) next->prev = n->prev;
        if (n->prev) {
            n->prev->next = next;
        } else {
            first_ = next;
        }
        if (last_ == n) last_ = n->prev;
        n->prev = nullptr;
        --count_;
        Release(n);  // the link that led to n
    }

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
};

}  // namespace platform
