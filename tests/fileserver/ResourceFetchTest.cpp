// Command 2 end to end: cache hits, remote fetches through the real HTTP client,
// failures, and the names and roots a movie may not use.
#include "ServerFixture.h"

#include "cacheformat/CheckValue.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <fstream>

namespace launcher::test {
namespace {

using ResourceFetch = ServerFixture;

// Deterministic test bytes: byte i is seed + 7*i, wrapping in char, so seed 'a' gives 'a', 'h',
// 'o', and so on; different seeds give different contents of the same size.
std::string Sample(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// The cache holds the scrambled form with a matching CRC record; the answer must be the plain
// bytes, and the content server must never be asked.
TEST_F(ResourceFetch, CacheHitIsAnsweredWithPlainBytes) {
    const std::string plain = Sample(1000, 'a');
    CacheFile("ui/main.swf", plain);
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(1, 2, 3, "hit", "ui/main.swf"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->failed);
    EXPECT_EQ(answer->size, 1000u);
    EXPECT_EQ(answer->content, plain);
    EXPECT_EQ(content_.RequestCount("ui/main.swf"), 0);
}

// A miss is fetched once, answered plain, then written scrambled; the second request must be
// served from that file, which a request count of 1 confirms.
TEST_F(ResourceFetch, MissIsFetchedAnsweredStoredScrambledThenServedFromCache) {
    const std::string body = Sample(700, 'q');
    content_.Put("art/bg.dat", body);
    Record("art/bg.dat", static_cast<std::int32_t>(Crc32(body)));
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(5, 6, 7, "first", "art/bg.dat"));
    const auto first = movie.ReadAnswer();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->failed);
    EXPECT_EQ(first->echoText, "first");
    EXPECT_EQ(first->content, body);
    // The cache write may land after the answer is sent, so it is polled.
    ASSERT_TRUE(
        WaitUntil([&] { return ReadWholeFile(CachePath("art/bg.dat")) == Scrambled(body); }));

    ASSERT_TRUE(movie.RequestFile(8, 9, 10, "second", "art/bg.dat"));
    const auto second = movie.ReadAnswer();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->echo1, 8u);
    EXPECT_EQ(second->content, body);
    EXPECT_EQ(content_.RequestCount("art/bg.dat"), 1);
}

// The old file is stored without a record, so the record added next is for the fresh bytes and the
// cached copy fails its check.
TEST_F(ResourceFetch, StaleCacheFileIsReplacedByTheFetchedOne) {
    CacheFile("old.swf", "old contents", false);
    const std::string fresh = "new contents!";
    content_.Put("old.swf", fresh);
    Record("old.swf", static_cast<std::int32_t>(Crc32(fresh)));
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "old.swf"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, fresh);
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(CachePath("old.swf")) == Scrambled(fresh); }));
}

// The record 12345 does not match the stale copy, so a fetch is tried; the not-found page's length
// becomes the answer's size, the address is the full URL, and the stale file is left untouched.
TEST_F(ResourceFetch, NotFoundIsAFailedAnswerAndTheOldCacheFileStays) {
    CacheFile("gone.swf", "stale copy", false);
    Record("gone.swf", 12345);
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(3, 0, 0, "x", "gone.swf"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->failed);
    EXPECT_EQ(answer->size, std::string(ContentServer::kNotFoundPage).size());
    EXPECT_EQ(answer->address, content_.Base() + "gone.swf");
    EXPECT_EQ(ReadWholeFile(CachePath("gone.swf")), Scrambled("stale copy"));
}

// Hold keeps the content server from answering, so the movie disconnects while its fetch is in
// flight; once released, the fetched file is still stored.
TEST_F(ResourceFetch, MovieGoneBeforeTheFetchEndsGetsNoAnswerButTheFileIsCached) {
    const std::string body = Sample(300, 'z');
    content_.Put("late.zip", body);
    content_.Hold("late.zip");
    {
        MovieClient movie;
        ASSERT_TRUE(ConnectMovie(movie));
        ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "late.zip"));
        // Leaving this scope closes the movie, but only after the content server has the request.
        ASSERT_TRUE(content_.WaitHeldRequest(std::chrono::milliseconds(5000)));
    }
    // Release only once the server has noticed the closed connection, so the fetch ends with no
    // session left to answer.
    ASSERT_TRUE(WaitUntil([] { return FileServer::Instance()->ConnectedSessions() == 0; }));
    content_.Release();
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(CachePath("late.zip")) == Scrambled(body); }));
    // Expects no log line containing this text.
    EXPECT_EQ(log_.Count("get file from remote"), 0);
}

TEST_F(ResourceFetch, CacheFileYieldingFewerBytesThanItsSizeIsFetchedInstead) {
    // A sysfs file reports a size of a page but reads much shorter: it stands for
    // a cache file cut short between its check and its read.
    const std::filesystem::path shrinking = "/sys/devices/system/cpu/online";
    std::error_code error;
    const auto reported = std::filesystem::file_size(shrinking, error);
    // Skips where file_size fails or where the bytes read are not fewer than the reported size.
    if (error || ReadWholeFile(shrinking).size() >= reported)
        GTEST_SKIP() << "no short-reading file here";
    std::filesystem::create_symlink(shrinking, CachePath("short.png"));
    Record("short.png", static_cast<std::int32_t>(reported));  // unlisted: the size is the check
    // For an unlisted name the check value is the size, so the record matches and the short file
    // passes its check; only the read shows it is short.
    ASSERT_EQ(ComputeCheckValue(CachePath("short.png").string(), nullptr, 0, true), reported);
    content_.Put("short.png", "whole file");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "short.png"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);  // a size field that disagreed with the bytes would not parse
    EXPECT_FALSE(answer->failed);
    EXPECT_EQ(answer->content, "whole file");
    EXPECT_EQ(content_.RequestCount("short.png"), 1);
}

// A file answered once is not checked again while it stays the same file; a change
// in place that keeps its size and modification time must still be noticed.
TEST_F(ResourceFetch, CacheFileChangedInPlaceIsCheckedAgain) {
    // The first answer leaves the file marked as already checked.
    const std::string plain = Sample(5000, 'm');
    CacheFile("inplace.swf", plain);
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(1, 0, 0, "", "inplace.swf"));
    const auto first = movie.ReadAnswer();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->content, plain);

    struct stat before {};
    ASSERT_EQ(::stat(CachePath("inplace.swf").c_str(), &before), 0);
    // The file's times move in clock ticks: wait for the next one, so that the
    // change below is visible in its change time.
    ASSERT_TRUE(WaitUntil([&] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Compared with st_ctim, so the write below gets a later change time than the one
        // recorded.
        return now.tv_sec > before.st_ctim.tv_sec ||
               (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec > before.st_ctim.tv_nsec);
    }));
    // Offset 3000 lies past the 256 scrambled leading bytes, so this flips one stored byte that is
    // also the plain byte; the file keeps its size.
    std::string damaged = Scrambled(plain);
    damaged[3000] = static_cast<char>(damaged[3000] ^ 0x55);
    {
        std::fstream file(CachePath("inplace.swf"),
                          std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(3000);
        file.put(damaged[3000]);
    }
    // Puts back the old access and modification times, so only the change time tells the write
    // apart.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, CachePath("inplace.swf").c_str(), times, 0), 0);
    // Served only if the server notices the damage and fetches again.
    content_.Put("inplace.swf", plain);

    ASSERT_TRUE(movie.RequestFile(2, 0, 0, "", "inplace.swf"));
    const auto second = movie.ReadAnswer();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->content, plain);
    EXPECT_EQ(content_.RequestCount("inplace.swf"), 1) << "the damaged copy was fetched again";
}

TEST_F(ResourceFetch, UnlistedExtensionIsCheckedBySizeOnly) {
    // png is not in the list: a cached file of the recorded size is current.
    WriteWholeFile(CachePath("pic.png"), Scrambled("12345678"));
    // 8 is the plain length and also the stored length, since scrambling keeps the size.
    Record("pic.png", 8);
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "pic.png"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "12345678");
    EXPECT_EQ(content_.RequestCount("pic.png"), 0);
}

TEST_F(ResourceFetch, ExtensionCountsWhenItOccursInsideTheList) {
    // "wf" is listed because it occurs inside "swf": the check is a CRC, so a
    // same-sized file with other bytes is stale and fetched.
    WriteWholeFile(CachePath("movie.wf"), Scrambled("AAAA"));
    // The cached AAAA has the same size as BBBB, so only the CRC tells them apart.
    Record("movie.wf", static_cast<std::int32_t>(Crc32("BBBB")));
    content_.Put("movie.wf", "BBBB");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "movie.wf"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "BBBB");
    EXPECT_EQ(content_.RequestCount("movie.wf"), 1);
}

// The 150-byte name is cut to its first 127 bytes for both the remote request and the cache file,
// so only the cut name has content.
TEST_F(ResourceFetch, LongNameIsCutTo127BytesEverywhere) {
    const std::string name = std::string(146, 'n') + ".txt";
    const std::string cut = name.substr(0, 127);
    content_.Put(cut, "cut name body");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", name));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->failed);
    EXPECT_EQ(answer->content, "cut name body");
    EXPECT_TRUE(
        WaitUntil([&] { return ReadWholeFile(CachePath(cut)) == Scrambled("cut name body"); }));
}

TEST_F(ResourceFetch, AnswersComeBackForEveryRequestOfABurst) {
    for (int i = 0; i < 15; ++i)
        content_.Put("b" + std::to_string(i) + ".dat", "body" + std::to_string(i));
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    // All 15 requests are sent before any answer is read; answers may come back in any order, so
    // echo1 carries each request's index.
    for (std::uint32_t i = 0; i < 15; ++i)
        ASSERT_TRUE(movie.RequestFile(i, 0, 0, "", "b" + std::to_string(i) + ".dat"));
    std::vector<bool> seen(15, false);
    for (int i = 0; i < 15; ++i) {
        const auto answer = movie.ReadAnswer();
        ASSERT_TRUE(answer);
        ASSERT_LT(answer->echo1, 15u);
        EXPECT_EQ(answer->content, "body" + std::to_string(answer->echo1));
        seen[answer->echo1] = true;
    }
    // Fifteen answers with fifteen distinct indexes mean every request got exactly one answer.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 15);
}

// Names that could reach outside the cache folder: refused at once with size 0
// and the address, and neither read, fetched nor written.
class RefusedName : public ResourceFetch, public testing::WithParamInterface<std::string> {};

// Each name gets a matching record and remote content, so only the refusal can explain a failed
// answer of size 0.
TEST_P(RefusedName, IsAnsweredAsFailedWithoutTouchingDiskOrNetwork) {
    const std::string name = GetParam();
    // A file the name would reach if it were followed, with a matching record.
    const auto outside = cache_.parent_path() / (cache_.filename().string() + "-outside.txt");
    WriteWholeFile(outside, Scrambled("secret"));
    Record(name, static_cast<std::int32_t>(Crc32("secret")));
    content_.Put(name, "fetched");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(4, 5, 6, "r", name));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->failed);
    EXPECT_EQ(answer->size, 0u);
    EXPECT_EQ(answer->echo3, 6u);
    // The address stops at an embedded NUL: for "a\0b.txt" it ends in "a"; names without NUL keep
    // their whole length, since find returns npos.
    EXPECT_EQ(answer->address, content_.Base() + name.substr(0, name.find('\0')));
    EXPECT_EQ(content_.RequestCount(name), 0);
    EXPECT_EQ(ReadWholeFile(outside), Scrambled("secret"));
    std::filesystem::remove(outside);
}

// Covers parent steps, an absolute path, an empty component, a backslash, an embedded NUL, a byte
// sequence the server refuses, and a trailing parent step.
INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         testing::Values(std::string("../x-outside.txt"),
                                         std::string("a/../../x-outside.txt"),
                                         std::string("/etc/passwd"), std::string("a//b.txt"),
                                         std::string("..\\x-outside.txt"),
                                         std::string("a\0b.txt", 7), std::string("bad\xC3.txt"),
                                         std::string("sub/..")));

// Command 1: which roots a movie may set, and how they are completed.
TEST_F(ResourceFetch, LocalRootInsideTheCacheFolderIsTakenAndCompleted) {
    // The root is set to a subfolder of the cache, so x.txt is answered from cache/sub.
    const std::string plain = "from sub folder";
    WriteWholeFile(cache_ / "sub" / "x.txt", Scrambled(plain));
    Record("x.txt", static_cast<std::int32_t>(Crc32(plain)));
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    // The base has no trailing slash, so the server adds one: the miss's address is base +
    // "/missing.txt".
    const std::string base = content_.Base() + "alt";  // 12+ characters without '/'
    ASSERT_TRUE(movie.Send(Frame(SetAddressesBody((cache_ / "sub").string(), base))));
    ASSERT_TRUE(movie.RequestFile(1, 0, 0, "", "x.txt"));
    ASSERT_TRUE(movie.RequestFile(2, 0, 0, "", "missing.txt"));
    const auto hit = movie.ReadAnswer();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->content, plain);
    const auto miss = movie.ReadAnswer();
    ASSERT_TRUE(miss);
    EXPECT_TRUE(miss->failed);
    EXPECT_EQ(miss->address, base + "/missing.txt");
    EXPECT_TRUE(log_.WaitFor("本地地址设置为"));
}

// root builds the refused local root from the test's cache folder.
struct RootCase {
    const char* label;
    std::string (*root)(const std::filesystem::path& cache);
};

class RefusedRoot : public ResourceFetch, public testing::WithParamInterface<RootCase> {};

// Each refused root comes with a new base; the miss still names the fixture's base, so the base is
// refused along with the root, and exactly one refusal is logged.
TEST_P(RefusedRoot, KeepsBothEarlierRoots) {
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.Send(
        Frame(SetAddressesBody(GetParam().root(cache_), "http://127.0.0.1:1/elsewhere/"))));
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "nothing.txt"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->failed);
    EXPECT_EQ(answer->address, content_.Base() + "nothing.txt");
    EXPECT_EQ(log_.Count("地址设置error"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, RefusedRoot,
    testing::Values(
        RootCase{"outside", [](const std::filesystem::path&) { return std::string("/tmp"); }},
        RootCase{"escaping", [](const std::filesystem::path& c) { return c.string() + "/../"; }},
        RootCase{"sibling", [](const std::filesystem::path& c) { return c.string() + "-x/"; }},
        RootCase{"relative", [](const std::filesystem::path&) { return std::string("cache/"); }},
        RootCase{"tooLong",
                 [](const std::filesystem::path& c) {
                     // The root is 201 characters longer than the cache folder.
                     return c.string() + "/" + std::string(200, 'd');
                 }}),
    [](const testing::TestParamInfo<RootCase>& test) { return std::string(test.param.label); });

// With the local root cleared, even the cache folder itself is refused as a root.
TEST_F(ResourceFetch, NoRootIsAcceptedWhileNoCacheFolderIsSet) {
    FileServer::SetLocalRoot(std::string());
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.Send(Frame(SetAddressesBody(cache_.string(), content_.Base()))));
    ASSERT_TRUE(log_.WaitFor("地址设置error"));
    // Without a root the file is still fetched, but nothing is written.
    content_.Put("nf.txt", "no folder");
    ASSERT_TRUE(movie.RequestFile(0, 0, 0, "", "nf.txt"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "no folder");
    EXPECT_FALSE(std::filesystem::exists(CachePath("nf.txt")));
}

}  // namespace
}  // namespace launcher::test
