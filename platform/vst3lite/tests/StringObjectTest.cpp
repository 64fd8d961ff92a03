/*
 * Checks the string class that holds either 8-bit or UTF-16 text, the free functions that fill
 * fixed buffers, and the reference-counted object that lets a host hand a text back through
 * interfaces. A string keeps one kind at a time, and the accessor of the other kind answers an
 * empty text until it is converted.
 */
#include <string>

#include <gtest/gtest.h>

#include "vst3lite/StringObject.h"

namespace string_object_test
{

namespace
{

using namespace Steinberg;

TEST(StringTest, KeepsTheKindOfTheTextItWasGiven)
{
    const String wide(u"Cubase 7");
    EXPECT_TRUE(wide.isWideString());
    EXPECT_EQ(std::u16string(wide.text16()), u"Cubase 7");
    EXPECT_STREQ(wide.text8(), "");
    // The second argument limits how many characters are taken: 3 of "Nuendo" leaves "Nue".
    const String narrow("Nuendo", 3);
    EXPECT_FALSE(narrow.isWideString());
    EXPECT_STREQ(narrow.text8(), "Nue");
    EXPECT_EQ(std::u16string(narrow.text16()), u"");
    EXPECT_EQ(String(static_cast<const char16*>(nullptr)).length(), 0);
}

TEST(StringTest, ConvertsBetweenUtf16AndUtf8)
{
    String text(u"Caf\u00e9 \u266B");
    ASSERT_TRUE(text.toMultiByte(kCP_Utf8));
    EXPECT_STREQ(text.text8(), "Caf\xC3\xA9 \xE2\x99\xAB");
    ASSERT_TRUE(text.toWideString());
    EXPECT_EQ(std::u16string(text.text16()), u"Caf\u00e9 \u266B");

    // A high surrogate with no low one after it is not valid UTF-16. The conversion must fail and
    // leave the string wide.
    const char16 loneSurrogate[] = {u'a', char16(0xD800), 0};
    String broken(loneSurrogate);
    EXPECT_FALSE(broken.toMultiByte(kCP_Utf8));
    EXPECT_TRUE(broken.isWideString());
    String invalid("\xFF\xFE");
    EXPECT_FALSE(invalid.toWideString());
}

TEST(StringTest, FixedBufferConversionIsCutAndTerminated)
{
    TChar buffer[4];
    // Four units hold three characters and the terminating zero, so "Tarnlow" is cut to "Tar" and
    // the answer is false.
    EXPECT_FALSE(utf8ToUtf16("Tarnlow", buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"Tar");
    EXPECT_TRUE(utf8ToUtf16("AB", buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"AB");
    char8 narrow[5];
    strncpy8(narrow, "Korvel", 5);
    EXPECT_STREQ(narrow, "Korv");
}

TEST(StringObjectTest, HostWritesAResultThroughTheInterface)
{
    auto* object = new StringObject;
    auto result = queryAs<IStringResult>(object->unknownCast());
    ASSERT_TRUE(result);
    result->setText("port-1");
    EXPECT_STREQ(object->text8(), "port-1");
    EXPECT_FALSE(object->isWideString());
    auto text = queryAs<IString>(object->unknownCast());
    ASSERT_TRUE(text);
    text->setText16(u"wide");
    EXPECT_TRUE(object->isWideString());
    EXPECT_EQ(std::u16string(object->getText16()), u"wide");
    // Both interface pointers hold references to the object. They must go first, so that the
    // release below is the last one and answers 0.
    result.reset();
    text.reset();
    EXPECT_EQ(object->release(), 0u);
}

} // namespace
} // namespace string_object_test
