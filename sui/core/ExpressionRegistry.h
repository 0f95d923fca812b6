#pragma once
// The registries of shareable expression nodes: per kind, the live nodes by what makes them equal
// (operator and operand identities, literal text or number). They hold no references: a node
// enters when made and leaves when destroyed. Each is made on first use and dropped when the
// framework shuts down; without a running framework nodes are made unshared.
#include <map>
#include <new>

#include "sui/core/FrameworkLifetime.h"

class ExpressionNode;

template <class Key>
class ExpressionNodeRegistry {
public:
    // The live node with the key, or null.
    static ExpressionNode* Find(const Key& key) {
        auto* map = instance_;
        if (!map) return nullptr;
        auto found = map->find(key);
        return found == map->end() ? nullptr : found->second;
    }
    // Enters a node (nothing when the registry cannot be had).
    static void Enter(const Key& key, ExpressionNode* node) {
        auto* map = ObtainFrameworkSingleton(instance_);
        if (!map) return;
        try {
            map->emplace(key, node);
        } catch (const std::bad_alloc&) {
        }
    }
    // Takes the node out, if it is the one registered under the key.
    static void Leave(const Key& key, ExpressionNode* node) {
        auto* map = instance_;
        if (!map) return;
        auto found = map->find(key);
        if (found != map->end() && found->second == node) map->erase(found);
    }
    static size_t Count() { return instance_ ? instance_->size() : 0; }

private:
    static inline std::map<Key, ExpressionNode*>* instance_ = nullptr;
};

// Makes a node of a shareable kind: the registered one with an added reference, else a new one
// (entered into the registry) from `make`, which answers a new node or null.
template <class Key, class Make>
ExpressionNodePtr ObtainSharedNode(const Key& key, Make make) {
    if (ExpressionNode* live = ExpressionNodeRegistry<Key>::Find(key)) return ExpressionNodePtr(live);
    ExpressionNode* made = make();
    if (!made) return {};
    ExpressionNodeRegistry<Key>::Enter(key, made);
    return ExpressionNodePtr::Adopt(made);
}
