/*
 * Scripts the answers to user prompts and checks that they come back in order, with each call
 * recorded.
 */
#include "platform/prompts.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptedPrompts, AnswersInOrderAndCancelsWhenExhausted) {
  quorvel::ScriptedPrompts p;
  p.answer(QStringLiteral("/data")).answer(5).cancel();
  quorvel::ScopedPrompts scope(p);
  EXPECT_EQ(quorvel::prompts().existingDirectory(nullptr, "Select", "."), "/data");
  EXPECT_EQ(quorvel::prompts().integer(nullptr, "T", "L", 1, 0, 10, 1), 5);
  EXPECT_FALSE(quorvel::prompts().number(nullptr, "T", "L", 1, 0, 10, 2).has_value());
  // The script is used up by now, so this call is answered like a cancelled one.
  EXPECT_TRUE(quorvel::prompts().openFileName(nullptr, "Open", ".", "").isEmpty());
  ASSERT_EQ(p.calls.size(), 4u);
  EXPECT_EQ(p.calls[1].kind, "integer");
  EXPECT_EQ(p.calls[1].max, 10);
}

}  // namespace
