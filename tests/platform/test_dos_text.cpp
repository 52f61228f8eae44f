// DOS text translation, both ways, and whole text files read through the services.
#include "test_dos_fixture.h"

#include <algorithm>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

TEST(DosText, BytesToText) {
    struct row {
        std::string bytes, text;
    };
    const row rows[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\nb", "a\nb"},                     // a bare LF is a line end too
        {"a\rb\r\n", "a\rb\n"},               // a lone CR is kept
        {"a\r\r\nb", "a\r\nb"},               // only the CR right before the LF goes
        {"end\r", "end\r"},                   // a CR at the very end
        {"a\r\nb\x1a" "c\r\n", "a\nb"},       // Ctrl-Z ends the text
        {"\x1a" "rest", ""},
        {"", ""},
        {std::string("nul\0byte\r\n", 10), std::string("nul\0byte\n", 9)},
        {"\r\n\r\n\r\n", "\n\n\n"},
    };
    for (const row& r : rows) EXPECT_EQ(dos_text_from_bytes(r.bytes), r.text) << testing::PrintToString(r.bytes);
}

// Random bytes, mostly line ends, at every alignment: the same text as the rule read
// plainly, one byte at a time.
TEST(DosText, BytesToTextAsThePlainRule) {
    std::mt19937 rng(26);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\x1a'};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(rng() % 48, 'a');
        for (char& c : bytes) c = alphabet[rng() % (round % 7 == 0 ? 6 : 5)];
        std::string plain;
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i)
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) plain += bytes[i];
        ASSERT_EQ(dos_text_from_bytes(bytes), plain) << testing::PrintToString(bytes);
    }
}

TEST_F(dos_test, TextWrittenAndReadBack) {
    struct row {
        std::string text, bytes;
    };
    const row rows[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"no end", "no end"},
        {"\n\n", "\r\n\r\n"},
        {"", ""},
        {std::string(100000, 'x') + "\n" + std::string(70000, 'y'),  // longer than a writer's piece
         std::string(100000, 'x') + "\r\n" + std::string(70000, 'y')},
    };
    for (const row& r : rows) {
        dos_replace out;
        std::string error;
        ASSERT_TRUE(dos_replace_begin("OUT.TXT", out, error)) << error;
        ASSERT_TRUE(dos_replace_write_text(out, r.text));
        ASSERT_TRUE(dos_replace_commit(out, error)) << error;
        EXPECT_EQ(read_file(at("OUT.TXT")), r.bytes);
        std::string back;
        ASSERT_TRUE(dos_read_text_file("out.txt", back, error)) << error;
        EXPECT_EQ(back, r.text);
    }
}

TEST_F(dos_test, ReadTextFileFailures) {
    make_dir("DIR");
    make_file("GOOD.TXT", "line\r\n");
    ASSERT_EQ(mkfifo(at("PIPE.TXT").c_str(), 0644), 0);
    map_drives("A=floppy");
    struct row {
        const char* what;
        const char* name;
        dos_fault fault;
    };
    const row rows[] = {
        {"missing file", "NONE.TXT", dos_fault::none},
        {"a directory", "DIR", dos_fault::none},
        {"a drive that does not exist", "B:\\GOOD.TXT", dos_fault::none},
        {"a path through a file", "GOOD.TXT\\X", dos_fault::none},
        {"a named pipe (the open must not wait for a writer)", "PIPE.TXT", dos_fault::none},
        {"open fails", "GOOD.TXT", dos_fault::open_read},
        {"read fails", "GOOD.TXT", dos_fault::read},
    };
    alarm(30);  // a wait for ever ends the test run instead of hanging it
    for (const row& r : rows) {
        dos_inject_fault(r.fault);
        std::string text = "kept", error;
        EXPECT_FALSE(dos_read_text_file(r.name, text, error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
        EXPECT_EQ(text, "kept") << r.what;  // nothing half-read is handed back
        dos_clear_faults();
    }
    alarm(0);
    std::string text, error;
    EXPECT_TRUE(dos_read_text_file("good.txt", text, error));
    EXPECT_EQ(text, "line\n");
}

TEST_F(dos_test, LargeTextFileReadWhole) {
    // A CR LF pair that straddles any piece boundary must still be one line end.
    std::string line = "0123456789abcdef0123456789abcde\r\n";  // 33 bytes
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += line;
    make_file("BIG.TXT", bytes + "\x1a" + "junk");
    std::string text, error;
    ASSERT_TRUE(dos_read_text_file("BIG.TXT", text, error)) << error;
    ASSERT_EQ(text.size(), 300000u * 32u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(0, 32), "0123456789abcdef0123456789abcde\n");
}

// A text file read a piece at a time gives its bytes as they stand up to the first
// Ctrl-Z, whatever the piece size, and the reader's place is the file offset; a second
// reader from any byte gives the bytes from there, to the same end.
TEST_F(dos_test, TextReadInPiecesAsTheFileHoldsIt) {
    struct row {
        const char* name;
        std::string bytes;
    };
    const row rows[] = {
        {"CR LF lines", "ab\r\ncd\r\n\r\nefg\r\n"},
        {"lone CRs and CR CR LF", "a\rb\r\r\nc\r"},
        {"a CR right before a Ctrl-Z", "ab\r\n\r\x1a\r\nrest"},
        {"a Ctrl-Z first", "\x1a" "ab\r\n"},
        {"LF alone", "a\nb\n\r\n"},
        {"empty", ""},
    };
    for (const row& r : rows) {
        const std::string text = r.bytes.substr(0, r.bytes.find('\x1a'));
        make_file("T.TXT", r.bytes);
        for (std::size_t piece = 1; piece <= 9; ++piece) {
            SCOPED_TRACE(std::string(r.name) + ", pieces of " + std::to_string(piece));
            for (std::size_t from = 0; from <= text.size(); ++from) {
                dos_text_reader reader, again;
                std::string error;
                ASSERT_TRUE(dos_open_text("T.TXT", reader, error)) << error;
                EXPECT_EQ(reader.file_size, r.bytes.size());
                dos_text_reader* read = &reader;
                if (from > 0) {
                    ASSERT_TRUE(dos_open_text_again(reader, from, again)) << from;
                    dos_close_text(reader);  // the second reader is the file's own, not the first one's
                    read = &again;
                }
                std::string got;
                std::vector<char> buffer(piece);
                for (long n; (n = dos_read_text(*read, buffer.data(), piece)) != 0;) {
                    ASSERT_GT(n, 0);
                    got.append(buffer.data(), std::size_t(n));
                    EXPECT_EQ(read->text_pos, from + got.size());
                }
                EXPECT_TRUE(read->ended);
                dos_close_text(*read);
                EXPECT_EQ(got, text.substr(from)) << from;
            }
        }
    }
}

// A second reader reads the file the first one has open, even once another file has
// taken its name.
TEST_F(dos_test, SecondReaderOfTheOpenFile) {
    make_file("T.TXT", "one\r\ntwo\r\n");
    make_file("NEW.TXT", "other\r\n");
    dos_text_reader reader, again;
    std::string error;
    ASSERT_TRUE(dos_open_text("T.TXT", reader, error)) << error;
    std::filesystem::rename(at("NEW.TXT"), at("T.TXT"));
    ASSERT_TRUE(dos_open_text_again(reader, 5, again));
    EXPECT_EQ(again.file_size, 10u);
    std::vector<char> buffer(64);
    long n = dos_read_text(again, buffer.data(), buffer.size());
    EXPECT_EQ(std::string(buffer.data(), std::size_t(n > 0 ? n : 0)), "two\r\n");
    dos_close_text(again);
    dos_close_text(reader);
    EXPECT_FALSE(dos_open_text_again(reader, 0, again));  // a closed reader has no file
}

TEST_F(dos_test, TextReadInPiecesFailures) {
    dos_text_reader reader;
    std::string error;
    EXPECT_FALSE(dos_open_text("MISSING.TXT", reader, error));
    EXPECT_FALSE(error.empty());
    make_file("T.TXT", std::string(100000, 'x'));
    ASSERT_TRUE(dos_open_text("T.TXT", reader, error)) << error;
    std::vector<char> buffer(1000);
    EXPECT_EQ(dos_read_text(reader, buffer.data(), buffer.size()), 1000);
    dos_inject_fault(dos_fault::read, 0);
    EXPECT_EQ(dos_read_text(reader, buffer.data(), buffer.size()), -1);
    dos_clear_faults();
    dos_close_text(reader);
}
