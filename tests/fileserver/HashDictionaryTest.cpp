/*
 * Tests ParseHashDictionary on byte images built by AddRecord, where each record is a one-byte
 * name length, the name bytes and a four-byte little-endian signed value. The tests check that the
 * return value counts whole records read, and that the first value seen for a name is kept, both
 * within one image and across loads into the same map. They also check that a truncated tail or an
 * overlong declared length stops parsing, and that names of length 0 and 255 are accepted.
 */
#include "fileserver/HashDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using launcher::HashDictionaryMap;
using launcher::ParseHashDictionary;

// Appends one record; the name must be at most 255 bytes because its length is stored in a single
// byte.
void AddRecord(std::vector<std::uint8_t>& out, const std::string& name, std::int32_t value) {
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    const auto v = static_cast<std::uint32_t>(value);
    // Writes the low byte first, so -2 becomes 0xFFFFFFFE and is written as FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(HashDictionary, FirstRecordOfANameWins) {
    std::vector<std::uint8_t> file;
    AddRecord(file, "a.swf", 11);
    AddRecord(file, "b/c.png", -2);
    AddRecord(file, "a.swf", 33);
    HashDictionaryMap map;
    // Three records are counted although only two names end up in the map, so the return value is
    // records read, not entries added.
    EXPECT_EQ(ParseHashDictionary(file.data(), file.size(), map), 3u);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["a.swf"], 11);
    EXPECT_EQ(map["b/c.png"], -2);
}

TEST(HashDictionary, LaterLoadMergesWithEarlierEntriesWinning) {
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    AddRecord(first, "x", 1);
    AddRecord(second, "x", 2);
    AddRecord(second, "y", 3);
    HashDictionaryMap map;
    ParseHashDictionary(first.data(), first.size(), map);
    // "x" is already in the map from the first load and keeps 1; only "y" is new.
    ParseHashDictionary(second.data(), second.size(), map);
    EXPECT_EQ(map["x"], 1);
    EXPECT_EQ(map["y"], 3);
}

TEST(HashDictionary, EmptyAndTruncatedInput) {
    HashDictionaryMap map;
    EXPECT_EQ(ParseHashDictionary(nullptr, 0, map), 0u);
    EXPECT_TRUE(map.empty());

    std::vector<std::uint8_t> file;
    AddRecord(file, "whole", 5);
    AddRecord(file, "cut", 6);
    file.pop_back();  // the last record's value lacks a byte
    // Only "whole" counts, and the incomplete "cut" record adds nothing to the map.
    EXPECT_EQ(ParseHashDictionary(file.data(), file.size(), map), 1u);
    EXPECT_EQ(map.count("cut"), 0u);

    // A length byte of 200 followed by only two bytes of name.
    const std::uint8_t longName[] = {200, 'a', 'b'};  // declares more than there is
    EXPECT_EQ(ParseHashDictionary(longName, sizeof longName, map), 0u);
}

TEST(HashDictionary, EmptyNameAndMaximalName) {
    std::vector<std::uint8_t> file;
    AddRecord(file, "", 7);
    AddRecord(file, std::string(255, 'n'), 8);
    HashDictionaryMap map;
    EXPECT_EQ(ParseHashDictionary(file.data(), file.size(), map), 2u);
    EXPECT_EQ(map[""], 7);
    EXPECT_EQ(map[std::string(255, 'n')], 8);
}

}  // namespace
