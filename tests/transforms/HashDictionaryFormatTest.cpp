/*
 * Checks the hash dictionary record format by writing records with AppendHashDictionaryRecord and
 * parsing them back with ParseHashDictionary into a HashDictionaryMap. A record is a length byte,
 * the name bytes and a four-byte value, so a name may have at most 255 bytes and the empty name is
 * allowed.
 */
#include "fileserver/HashDictionaryFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "fileserver/HashDictionary.h"

namespace {

TEST(HashDictionaryFormat, RecordsReadBackAsWritten) {
    std::string file;
    ASSERT_TRUE(launcher::AppendHashDictionaryRecord(file, "a.swf", -123456789));
    ASSERT_TRUE(launcher::AppendHashDictionaryRecord(file, "", 7));
    ASSERT_TRUE(launcher::AppendHashDictionaryRecord(file, std::string(255, 'n'), 0x7FFFFFFF));
    // The first record takes 1 + 5 + 4 = 10 bytes: the length 5, the name "a.swf", then the four
    // bytes of the value.
    EXPECT_EQ(file.substr(0, 10), std::string("\x05"
                                              "a.swf"
                                              "\xEB\x32\xA4\xF8",
                                              10));
    launcher::HashDictionaryMap map;
    EXPECT_EQ(launcher::ParseHashDictionary(reinterpret_cast<const std::uint8_t*>(file.data()),
                                            file.size(), map),
              3u);
    EXPECT_EQ(map.at("a.swf"), -123456789);
    EXPECT_EQ(map.at(""), 7);
    EXPECT_EQ(map.at(std::string(255, 'n')), 0x7FFFFFFF);
}

TEST(HashDictionaryFormat, NameLongerThanItsLengthByteIsRefused) {
    std::string file = "keep";
    // A refused record must leave the buffer exactly as it was, not half written.
    EXPECT_FALSE(launcher::AppendHashDictionaryRecord(file, std::string(256, 'n'), 1));
    EXPECT_EQ(file, "keep");
}

}  // namespace
