#include <gtest/gtest.h>

#include <string>

#include "platform/net/MessagePayload.h"

namespace vaults {
namespace {

using K = MessagePayload::Kind;

TEST(MessagePayloadTest, DecodesObjectsAsMapsAndStringArraysAsStringArrays) {
    const auto p = MessagePayload::Decode(R"({"username":["ann","bob"],"score":"7","mixed":["a",1],"empty":[],"n":3.5,"b":true})");
    ASSERT_TRUE(p.IsMap());
    ASSERT_NE(p.Find("username"), nullptr);
    EXPECT_TRUE(p.Find("username")->IsStringArray());
    EXPECT_EQ(p.Find("username")->strings(), (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(p.Find("score")->kind(), K::String);
    EXPECT_EQ(p.Find("score")->text(), "7");
    EXPECT_EQ(p.Find("mixed")->kind(), K::Array);
    EXPECT_EQ(p.Find("mixed")->items().size(), 2u);
    EXPECT_TRUE(p.Find("empty")->IsStringArray());
    EXPECT_EQ(p.Find("n")->kind(), K::Number);
    EXPECT_EQ(p.Find("b")->kind(), K::Boolean);
    EXPECT_EQ(p.Find("absent"), nullptr);
    EXPECT_EQ(p.members().front().first, "username");  // order as received
}

TEST(MessagePayloadTest, WhatIsNotJsonOrNestsTooDeepHasNoPayload) {
    const std::string deep = std::string(MessagePayload::kMaxDepth + 1, '[') + std::string(MessagePayload::kMaxDepth + 1, ']');
    const std::string justDeepEnough = std::string(MessagePayload::kMaxDepth, '[') + std::string(MessagePayload::kMaxDepth, ']');
    const std::string bracketsInText = R"({"a":")" + std::string(100, '[') + R"("})";
    EXPECT_EQ(MessagePayload::Decode("not json").kind(), K::None);
    EXPECT_EQ(MessagePayload::Decode("{\"a\":").kind(), K::None);
    EXPECT_EQ(MessagePayload::Decode("").kind(), K::None);
    EXPECT_EQ(MessagePayload::Decode(deep).kind(), K::None);
    EXPECT_EQ(MessagePayload::Decode(justDeepEnough).kind(), K::Array);
    EXPECT_TRUE(MessagePayload::Decode(bracketsInText).IsMap());
    EXPECT_EQ(MessagePayload::Decode("[1,2]").Find("x"), nullptr);
}

}  // namespace
}  // namespace vaults
