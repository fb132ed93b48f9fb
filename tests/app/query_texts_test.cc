// The Query box's texts as the program holds them: GBK bytes, the message in two lines split
// by CR LF, the contact number straight after "QQ:". Compiled with GBK as the execution
// character set, so the literals here are GBK too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "query.h"

namespace {

TEST(QueryTexts, AreTheCaptionAndTheTwoLinesInGbk) {
  EXPECT_EQ(std::string(varnelo::QueryCaption), "详情");
  EXPECT_EQ(std::string(varnelo::QueryCaption), "\xCF\xEA\xC7\xE9");
  EXPECT_EQ(std::string(varnelo::QueryMessage), "详情咨询\r\nQQ:" VARNELO_CONTACT_NUMBER);
  EXPECT_EQ(std::strncmp(varnelo::QueryMessage, "\xCF\xEA\xC7\xE9\xD7\xC9\xD1\xAF\r\nQQ:", 13), 0);
}

}  // namespace
