#pragma once
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace vaults {

class Component;

// Whether a component is of a wanted type, the type itself or one it derives from. Each pair of
// wanted and actual type is asked of dynamic_cast once and remembered: a lookup across a scene
// then costs a probe of this table per component, not a walk up each component's class tree.
class ComponentTypes {
public:
    using Test = bool (*)(const Component&);

    ComponentTypes();
    // test tells, by dynamic_cast, whether c is a wanted; it runs once per actual type.
    bool Is(const Component& c, const std::type_info& wanted, Test test);

private:
    struct Slot {
        const std::type_info* wanted = nullptr;
        const std::type_info* actual = nullptr;
        bool is = false;
    };
    // The first sight of a pair: asks the test and keeps its answer.
    bool Learn(const Component& c, const std::type_info* wanted, const std::type_info* actual, Test test);
    std::size_t Find(const std::type_info* wanted, const std::type_info* actual) const;
    void Grow();

    std::vector<Slot> slots_;  // open addressing; the size a power of two, at most half full
    std::size_t mask_;         // the size less one
    std::size_t used_ = 0;
};

}  // namespace vaults
