// A break during a file service reaches the program's break handler: a Ctrl-C in the
// middle of a copy ends the program with no half-written file left behind.
#include "test_dos_fixture.h"

#include "console.h"
#include "console_script.h"

#include <functional>

// Handler calls seen, and the replace writer the handler gives up (as install's does).
static int handler_calls = 0;
static dos_replace* copy_in_progress = nullptr;

// Returning 1 lets the interrupted call carry on, so one test can raise a break again and again.
static int go_on_handler() {
    ++handler_calls;
    return 1;
}

// Returning 0 ends the program, which the scripted console turns into a program_ended exception.
// The unfinished copy is given up first, as no code after the throw does it.
static int end_handler() {
    ++handler_calls;
    if (copy_in_progress) dos_replace_abandon(*copy_in_progress);
    return 0;
}

struct dos_break_test : dos_test {
    void SetUp() override {
        dos_test::SetUp();
        con_use_script({});
        handler_calls = 0;
        // Statics outlive a test: a pointer left from an earlier one would lead to a dos_replace
        // on a stack frame that is gone.
        copy_in_progress = nullptr;
    }
    void TearDown() override {
        con_set_break_handler(nullptr);
        dos_test::TearDown();
    }
};

TEST_F(dos_break_test, EveryReadAndWriteLooksForABreak) {
    make_file("SRC.DAT", std::string(1000, 's'));
    con_set_break_handler(go_on_handler);
    dos_reader reader;
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_open_read("SRC.DAT", reader, error));
    ASSERT_TRUE(dos_replace_begin("DST.DAT", out, error));
    char buf[256];
    struct row {
        const char* what;
        std::function<void()> call;
    };
    // dos_read stands first because it fills buf, from which the next row writes 10 bytes.
    const row rows[] = {
        {"dos_read", [&] { dos_read(reader, buf, sizeof buf); }},
        {"dos_replace_write", [&] { dos_replace_write(out, buf, 10); }},
        {"dos_replace_write_text", [&] { dos_replace_write_text(out, "a\nb"); }},
        {"dos_read_text_file", [&] {
             std::string text;
             dos_read_text_file("SRC.DAT", text, error);
         }},
    };
    for (const row& r : rows) {
        // Counted afresh for each row; otherwise the second row would see 2.
        handler_calls = 0;
        con_raise_break();
        r.call();
        EXPECT_EQ(handler_calls, 1) << r.what;
    }
    dos_close_read(reader);
    dos_replace_abandon(out);
}

TEST_F(dos_break_test, BreakInACopyLeavesTheOldFile) {
    make_file("SRC.DAT", std::string(5000, 'n'));
    make_file("DST.DAT", "old");
    con_set_break_handler(end_handler);
    dos_reader reader;
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_open_read("SRC.DAT", reader, error));
    ASSERT_TRUE(dos_replace_begin("DST.DAT", out, error));
    // Set only once the begin has succeeded, so the handler never abandons a writer that was not
    // opened.
    copy_in_progress = &out;
    char buf[256];
    int pieces = 0;
    EXPECT_THROW(
        {
            long n;
            while ((n = dos_read(reader, buf, sizeof buf)) > 0) {
                dos_replace_write(out, buf, static_cast<std::size_t>(n));
                // At 256 bytes a piece at most, 5000 bytes take at least 20 pieces, so a break
                // after the third falls inside the copy. The next dos_read meets it.
                if (++pieces == 3) con_raise_break();  // Ctrl-C while the copy runs
            }
        },
        program_ended);
    dos_close_read(reader);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(read_file(at("DST.DAT")), "old");
    // attr_hidden lets the search list hidden files too, so a hidden leftover would also show.
    EXPECT_EQ(found_names("*.*", attr_hidden), "DST.DAT SRC.DAT");  // no temporary file
}
