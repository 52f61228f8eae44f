/*
 * Checks that CR LF becomes LF and 0x1A ends text.
 */
#include <gtest/gtest.h>
#include "dosfs.h"
TEST(Placeholder, TextTranslation) { EXPECT_EQ(dos_text_from_bytes("a\r\nb\x1a" "c"), "a\nb"); }
