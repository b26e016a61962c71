// The counter file on a scratch folder: made new, reused when it is one, and
// every other thing at its path refused with nothing written.

#include "view/counter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "core/fatal_error.h"
#include "core/main_loop.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty string.
std::string contents_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file; the temporary stream flushes and closes at the end of the
// statement.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A counter file as an earlier run leaves it: the header and its counts.
std::string counter_file_with(std::uint64_t ticks, std::uint64_t presents) {
    // The counts are appended as the machine stores them in memory, so the result matches what
    // stores through LoopCounters leave in the mapped file. With "more" appended in the refusal
    // test this makes 36 bytes, so a counter file is 32.
    std::string bytes(counter_file::header);
    bytes.append(reinterpret_cast<const char*>(&ticks), sizeof ticks);
    bytes.append(reinterpret_cast<const char*>(&presents), sizeof presents);
    return bytes;
}

// The FatalError's message, or nothing when the file was taken.
std::optional<std::string> refusal(const fs::path& path) {
    // Only FatalError is caught; any other exception fails the test.
    try {
        open_counter_file(path.string());
    } catch (const FatalError& e) {
        return e.what();
    }
    return std::nullopt;
}

class CounterFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the buffer must be writable; each test gets its
        // own folder.
        char name[] = "/tmp/counter_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch_ = name;
    }
    void TearDown() override {
        // Owner rights are restored on the scratch folder first, so remove_all can delete inside
        // it whatever a test did to its permissions.
        fs::permissions(scratch_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(scratch_);
    }
    fs::path scratch_;
};

TEST_F(CounterFile, MadeNewWithTheHeaderAndCountsOfZeroThatTheLoopWritesThrough) {
    const fs::path path = scratch_ / "counters";
    LoopCounters* counters = open_counter_file(path.string());
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(contents_of(path), counter_file_with(0, 0));
    // Plain stores through the returned pointer appear in the file at once, with no flush or
    // close.
    counters->ticks = 41;
    counters->presents = 7;
    EXPECT_EQ(contents_of(path), counter_file_with(41, 7)) << "the file is mapped shared";
}

TEST_F(CounterFile, OneFromAnEarlierRunIsReusedWithItsCountsSetToZero) {
    const fs::path path = scratch_ / "counters";
    // Nonzero counts, as a previous run leaves them.
    write_file(path, counter_file_with(123456789, 3600));
    LoopCounters* counters = open_counter_file(path.string());
    // Opening zeroes the counts but keeps the file, and the mapping is live afterwards, as it is
    // for a new one.
    EXPECT_EQ(contents_of(path), counter_file_with(0, 0));
    counters->ticks = 1;
    EXPECT_EQ(contents_of(path), counter_file_with(1, 0));
}

// What may already be at the path, other than a counter file: each is
// refused with the path and the reason, and left as it was.
TEST_F(CounterFile, AnythingElseAtThePathIsRefusedAndLeftAsItWas) {
    const fs::path other = scratch_ / "notes.txt";
    const std::string notes = "keep these notes";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    // A size other than 32 bytes is refused by its byte count, and 32 bytes without the header by
    // their content. Links are refused whatever they point at, even at a valid counter file.
    const Case cases[] = {
        {"a file of 16 bytes, the size the file had before its header",
         [&](const fs::path& p) { write_file(p, std::string(16, '\xff')); }, "a file of 16 bytes"},
        {"an empty file", [](const fs::path& p) { write_file(p, ""); }, "a file of 0 bytes"},
        {"a longer file that starts with the header",
         [](const fs::path& p) { write_file(p, counter_file_with(1, 1) + "more"); }, "a file of 36 bytes"},
        {"a file of the right size without the header", [](const fs::path& p) { write_file(p, std::string(32, 'x')); },
         "does not start as a counter file does"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "a directory"},
        {"a symbolic link to a counter file",
         [](const fs::path& p) {
             // The target is a valid counter file, so a refusal here shows the link itself is
             // refused, not followed.
             write_file(p.string() + ".real", counter_file_with(5, 5));
             fs::create_symlink(p.string() + ".real", p);
         },
         "a symbolic link"},
        {"a symbolic link to another file", [&](const fs::path& p) { fs::create_symlink(other, p); },
         "a symbolic link"},
        {"a symbolic link to nothing", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, "a symbolic link"},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten each time, so the other-file check of one case cannot rest on what an earlier
        // case did.
        write_file(other, notes);
        // A fresh name per case, since nothing made here is removed until TearDown.
        const fs::path path = scratch_ / ("case" + std::to_string(n++));
        c.make(path);
        // symlink_status looks at the link itself, not its target, so a link must still be a link
        // afterwards.
        const fs::file_status before = fs::symlink_status(path);
        // Only regular files are read; opening the named pipe to read would block with no writer.
        const std::string bytes_before = fs::is_regular_file(before) ? contents_of(path) : "";

        const std::optional<std::string> message = refusal(path);
        ASSERT_TRUE(message.has_value()) << "taken";
        // The message must hold the path exactly, in double quotes.
        EXPECT_NE(message->find("\"" + path.string() + "\""), std::string::npos) << *message;
        EXPECT_NE(message->find(c.reason), std::string::npos) << *message;
        EXPECT_EQ(message->find('\n'), std::string::npos) << "one line: " << *message;

        EXPECT_EQ(fs::symlink_status(path).type(), before.type());
        if (fs::is_regular_file(before)) {
            EXPECT_EQ(contents_of(path), bytes_before);
        }
        // The link-to-another-file case must not have written through to the other file.
        EXPECT_EQ(contents_of(other), notes);
        if (fs::exists(path.string() + ".real")) {
            EXPECT_EQ(contents_of(path.string() + ".real"), counter_file_with(5, 5));
        }
    }
}

TEST_F(CounterFile, AFolderThatCannotBeReachedGivesTheCallAndTheReason) {
    // The message is checked in full: the failing call, the quoted path and the system's text for
    // the error.
    const fs::path path = scratch_ / "no-such-folder" / "counters";
    const std::optional<std::string> message = refusal(path);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "open on the counter file \"" + path.string() + "\" failed: No such file or directory");
}

// Root writes into any folder, so as root the attempt runs as nobody, in a
// child process (the death test's).
TEST_F(CounterFile, AFolderWithoutWritePermissionGivesTheCallAndTheReason) {
    const fs::path folder = scratch_ / "read-only";
    fs::create_directory(folder);
    // mkdtemp made the scratch folder owner-only, so it is opened to all; otherwise the
    // unprivileged child could not reach the read-only folder inside it.
    fs::permissions(scratch_, fs::perms(0755));
    fs::permissions(folder, fs::perms(0555));
    const fs::path path = folder / "counters";
    const auto attempt_as_a_user = [&] {
        constexpr uid_t nobody = 65534;
        // The group is dropped before the user, since setgid is refused once the user id is no
        // longer root. Exit code 3 marks a failed drop and differs from the expected 1.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) std::exit(3);
        const std::optional<std::string> message = refusal(path);
        // Exit 0 means the file was taken, which the expectation of code 1 turns into a failure.
        if (!message) std::exit(0);
        std::fprintf(stderr, "%s\n", message->c_str());
        std::exit(1);
    };
    // The lambda runs in a child, so the dropped ids never reach the other tests; the pattern is
    // matched against the child's stderr.
    EXPECT_EXIT(attempt_as_a_user(), testing::ExitedWithCode(1),
                "open on the counter file \".*/read-only/counters\" failed: Permission denied");
    // A refusal must leave nothing behind.
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
