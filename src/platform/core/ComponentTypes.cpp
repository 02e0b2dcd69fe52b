#include "platform/core/ComponentTypes.h"

#include <cstdint>

#include "platform/core/Component.h"

namespace vaults {

ComponentTypes::ComponentTypes() : slots_(256), mask_(255) {}

bool ComponentTypes::Is(const Component& c, const std::type_info& wanted, Test test) {
    const std::type_info* actual = &typeid(c);
    const Slot& s = slots_[Find(&wanted, actual)];
    return s.wanted ? s.is : Learn(c, &wanted, actual, test);
}

bool ComponentTypes::Learn(const Component& c, const std::type_info* wanted, const std::type_info* actual, Test test) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& s = slots_[Find(wanted, actual)];
    s = Slot{wanted, actual, test(c)};
    ++used_;
    return s.is;
}

// The slot holding the pair, or the empty one where it belongs. A type's type_info lives as long
// as the program, so its address names the type for the whole run.
std::size_t ComponentTypes::Find(const std::type_info* wanted, const std::type_info* actual) const {
    const auto w = reinterpret_cast<std::uintptr_t>(wanted);
    const auto a = reinterpret_cast<std::uintptr_t>(actual);
    const std::uint64_t h = (w ^ (a * 0x9E3779B97F4A7C15u)) * 0xBF58476D1CE4E5B9u;
    for (std::size_t i = static_cast<std::size_t>(h >> 32) & mask_;; i = (i + 1) & mask_) {
        const Slot& s = slots_[i];
        if (!s.wanted || (s.wanted == wanted && s.actual == actual)) return i;
    }
}

void ComponentTypes::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
        if (s.wanted) slots_[Find(s.wanted, s.actual)] = s;
}

}  // namespace vaults
