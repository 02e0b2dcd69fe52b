#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Component.h"

namespace vaults {
namespace {

// An interface the even kinds carry as a second base, so that finding it moves the pointer.
struct Marked {
    virtual ~Marked() = default;
    int mark = 7;
};
struct Unmarked {};

template <int N>
class Kind : public ComponentBase<Kind<N>>, public std::conditional_t<N % 2 == 0, Marked, Unmarked> {};

// More kinds than the table of component types first holds pairs of, so that it grows mid-search.
constexpr int kKinds = 40;

template <int... N>
void AddKinds(Scene& s, std::integer_sequence<int, N...>) {
    (s.CreateObject("kind" + std::to_string(N)).template AddComponent<Kind<N>>(), ...);
}

// Every kind is found on its own object and nowhere else, and the interface on the even ones, with
// the same pointers as dynamic_cast gives: asked once when the table learns, and again from it.
template <int... N>
void ExpectLookups(Scene& s, std::integer_sequence<int, N...>) {
    const auto one = [&s](auto n) {
        constexpr int k = decltype(n)::value;
        SceneObject* own = s.Find("kind" + std::to_string(k));
        ASSERT_NE(own, nullptr);
        Component* c = own->components().front().get();
        EXPECT_EQ(s.FindObjectOfType<Kind<k>>(), dynamic_cast<Kind<k>*>(c)) << k;
        EXPECT_NE(s.FindObjectOfType<Kind<k>>(), nullptr) << k;
        EXPECT_EQ(own->GetComponent<Marked>(), dynamic_cast<Marked*>(c)) << k;
        EXPECT_EQ(own->GetComponent<Marked>() != nullptr, k % 2 == 0) << k;
        EXPECT_EQ(own->GetComponent<Component>(), c) << k;
        EXPECT_EQ(s.Find("kind" + std::to_string((k + 1) % kKinds))->GetComponent<Kind<k>>(), nullptr) << k;
    };
    (one(std::integral_constant<int, N>{}), ...);
}

TEST(ComponentLookup, FindsEachTypeAndInterfaceAsDynamicCastDoesFirstTimeAndFromWhatItLearnt) {
    HeadlessRunner run{
        [](Engine& e) { e.RegisterScene("Kinds", [](Scene& s) { AddKinds(s, std::make_integer_sequence<int, kKinds>{}); }); }};
    ASSERT_TRUE(run.Start("Kinds"));
    Scene& s = *run.scene();
    for (int pass = 0; pass < 2; ++pass) {
        ExpectLookups(s, std::make_integer_sequence<int, kKinds>{});
        const auto marked = s.FindObjectsOfType<Marked>();
        ASSERT_EQ(marked.size(), static_cast<std::size_t>(kKinds / 2));
        for (const Marked* m : marked) EXPECT_EQ(m->mark, 7);
    }
}

}  // namespace
}  // namespace vaults
