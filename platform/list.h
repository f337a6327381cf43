// An ordered list whose walk tolerates removing any element, the current one included.
#pragma once
#include <memory>

namespace platform {

template <class T>
class TList {
    struct Node {
        T value;
        std::shared_ptr<Node> next;
        Node* prev = nullptr;
        bool removed = false;
    };

public:
    class iterator {
    public:
        explicit iterator(std::shared_ptr<Node> node) : node_(skip(std::move(node))) {}
        T& operator*() const { return node_->value; }
        T* operator->() const { return &node_->value; }
        iterator& operator++() {
            node_ = skip(node_->next);
            return *this;
        }
        bool operator==(const iterator& other) const { return node_ == other.node_; }

    private:
        // A removed node keeps its next link, so a walk standing on it goes on where it was.
        static std::shared_ptr<Node> skip(std::shared_ptr<Node> node) {
            while (node && node->removed) node = node->next;
            return node;
        }
        std::shared_ptr<Node> node_;
    };

    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() { Clear(); }

    void AddLast(T value) {
        auto node = std::make_shared<Node>();
        node->value = std::move(value);
        node->prev = last_;
        if (last_) {
            last_->next = node;
        } else {
            first_ = node;
        }
        last_ = node.get();
        ++count_;
    }

    // Removes the first element equal to value; false when there is none.
    bool Remove(const T& value) {
        for (Node* n = first_.get(); n; n = n->next.get()) {
            if (n->value == value) {
                unlink(n);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        while (first_) unlink(first_.get());
    }

    int Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    // The element at a 0-based index; a default value when the index is out of range.
    T ValueAtIndex(int index) const {
        if (index < 0) return T{};
        for (Node* n = first_.get(); n; n = n->next.get()) {
            if (index-- == 0) return n->value;
        }
        return T{};
    }

    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

private:
    void unlink(Node* n) {
        n->removed = true;
        std::shared_ptr<Node> keep = n->prev ? n->prev->next : first_;  // n lives to the end
        if (n->next) n->next->prev = n->prev;
        if (n->prev) {
            n->prev->next = n->next;
        } else {
            first_ = n->next;
        }
        if (last_ == n) last_ = n->prev;
        n->prev = nullptr;  // the next link stays for walks standing on this node
        --count_;
    }

    std::shared_ptr<Node> first_;
    Node* last_ = nullptr;
    int count_ = 0;
};

}  // namespace platform
