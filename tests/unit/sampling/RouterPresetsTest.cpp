// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/RouterPresets.h"

#include "sampling/SamplingCycle.h"
#include "support/RouterRecords.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

using lumaret::test::Record;
using lumaret::test::router;

// Two records of 106 bytes each: at 105 bytes nothing is read, at 106 one record is, 211 still
// gives one, and 212 gives two. A partial record at the end is dropped, never padded out.
TEST(RouterPresets, OnlyWholeRecordsCount)
{
    const QByteArray two = router("A", "one").bytes + router("B", "two").bytes;
    const struct {
        qsizetype size;
        size_t records;
    } cases[] = {{0, 0}, {105, 0}, {106, 1}, {211, 1}, {212, 2}};
    for (const auto& c : cases) {
        // first() cuts the view to the first c.size bytes without copying, so each size is parsed
        // from the same buffer.
        EXPECT_EQ(parseRouterPresets(QByteArrayView(two).first(c.size)).size(), c.records) << c.size;
    }
}

TEST(RouterPresets, FieldsAreReadFromTheirOffsets)
{
    Record r;
    // Each setter writes a length byte and text into that field's fixed slot in the 106-byte
    // record.
    r.maker("Maker")
        .model("Model 1")
        .address("10.0.0.138")
        .name("root")
        .password("p\xe9w")
        .shell(7, "sh")
        .prefix("adslctl");
    const auto presets = parseRouterPresets(r.bytes);
    ASSERT_EQ(presets.size(), 1u);
    const RouterPreset& p = presets[0];
    EXPECT_EQ(p.maker, QStringLiteral("Maker"));
    EXPECT_EQ(p.model, QStringLiteral("Model 1"));
    EXPECT_EQ(p.address, QStringLiteral("10.0.0.138"));
    EXPECT_EQ(p.loginName, QStringLiteral("root"));
    // The single byte 0xE9 comes back as U+00E9, so bytes are taken as Latin-1.
    EXPECT_EQ(p.password, QStringLiteral("p\u00e9w")); // 8-bit characters
    EXPECT_TRUE(p.needsShellCommand);                  // any non-zero flag
    EXPECT_EQ(p.shellCommand, QStringLiteral("sh"));
    EXPECT_EQ(p.cliPrefix, QStringLiteral("adslctl"));
}

// A hostile file: length bytes far past their slots, every slot full of
// letters, and more records than are ever used. Each field stays within its
// slot (so no field swallows its neighbour), and 50 records are read.
TEST(RouterPresets, LyingLengthsAndTooManyRecordsAreReadSafely)
{
    Record r;
    // Every byte, length bytes and the shell flag included, becomes a letter, so every field
    // claims text and the flag is non-zero.
    r.bytes.fill('x');
    // Length bytes: five slots of one length byte plus 16 characters fill 0..84, the shell
    // command's length at 86 gives 8 characters, and the prefix's at 95 gives 10, ending at 106.
    // Each length is set to 255, far past its slot.
    for (int at : {0, 17, 34, 51, 68, 86, 95}) {
        r.length(at, 255);
    }
    QByteArray file;
    // Sixty records are written, more than kMaxRouterPresets, so the parser must stop at its
    // limit.
    for (int i = 0; i < 60; ++i) {
        file += r.bytes;
    }
    const auto presets = parseRouterPresets(file);
    ASSERT_EQ(presets.size(), static_cast<size_t>(kMaxRouterPresets));
    // The last record read is checked, so the limit did not cut into its fields.
    const RouterPreset& p = presets.back();
    for (const QString* f : {&p.maker, &p.model, &p.address, &p.loginName, &p.password}) {
        // Each field is capped at its slot width of 16 rather than the claimed 255.
        EXPECT_EQ(*f, QString(16, QLatin1Char('x')));
    }
    EXPECT_EQ(p.shellCommand, QString(8, QLatin1Char('x')));
    EXPECT_EQ(p.cliPrefix, QString(10, QLatin1Char('x')));
}

// A line break hidden in a name would be typed at the router as a second
// command line.
TEST(RouterPresets, ControlCharactersNeverReachAField)
{
    Record r;
    // Carriage return and line feed, ESC, DEL, a line feed with the Latin-1 C1 byte 0x85, and a
    // tab, spread across the four text fields.
    r.name("ad\r\nreboot").password("a\x1b[2Jb\x7f").shell(1, "sh\n\x85").prefix("xdsl\tctl");
    const RouterPreset p = parseRouterPresets(r.bytes).at(0);
    // Only the control bytes are dropped and the printable rest is joined: "ad\r\nreboot" becomes
    // "adreboot", and "a\x1b[2Jb\x7f" keeps "[2J" but loses ESC and DEL.
    EXPECT_EQ(p.loginName, QStringLiteral("adreboot"));
    EXPECT_EQ(p.password, QStringLiteral("a[2Jb"));
    EXPECT_EQ(p.shellCommand, QStringLiteral("sh"));
    EXPECT_EQ(p.cliPrefix, QStringLiteral("xdslctl"));
}

// Three outcomes from one path: nothing there, something there that cannot be read as a file, and
// a real file.
TEST(RouterPresets, FileMissingReadOrUnreadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("routers.dat"));
    EXPECT_EQ(readRouterPresetFile(path).status, RouterPresetFile::Status::Missing);

    // A directory at the path exists but cannot be read as a file, which gives Unreadable with no
    // presets.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("routers.dat")));
    const RouterPresetFile unreadable = readRouterPresetFile(path);
    EXPECT_EQ(unreadable.status, RouterPresetFile::Status::Unreadable);
    EXPECT_TRUE(unreadable.presets.empty());
    // The directory must go before a file of the same name can be written there.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("routers.dat")));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The four bytes "tail" are short of a record, so the status is still Read with exactly two
    // presets.
    f.write(lumaret::test::routersFile({router("A", "one"), router("B", "two")}) + "tail");
    f.close();
    const RouterPresetFile read = readRouterPresetFile(path);
    EXPECT_EQ(read.status, RouterPresetFile::Status::Read);
    EXPECT_EQ(read.presets.size(), 2u);
}

// The sample file shipped with the program is what its table says.
TEST(RouterPresets, ShippedSampleMatchesItsTable)
{
    // The table uses one comma-separated row per record, and blank lines and lines starting with
    // '#' are skipped.
    QFile table(lumaret::test::fixturePath(QStringLiteral("../../data/routers.csv")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            rows << line.split(QLatin1Char(','));
        }
    }
    // The sample data file sits beside the test executable.
    const RouterPresetFile shipped =
        readRouterPresetFile(QCoreApplication::applicationDirPath() + QStringLiteral("/routers.dat"));
    ASSERT_EQ(shipped.status, RouterPresetFile::Status::Read);
    ASSERT_EQ(shipped.presets.size(), static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < shipped.presets.size(); ++i) {
        const RouterPreset& p = shipped.presets[i];
        const QStringList& row = rows[static_cast<qsizetype>(i)];
        // Eight columns: maker, model, address, login name, password, shell flag, shell command
        // and prefix.
        ASSERT_EQ(row.size(), 8);
        // The flag is compared as "1" or "0", so a table row must say "1" for any record whose
        // flag is set.
        EXPECT_EQ((QStringList{p.maker, p.model, p.address, p.loginName, p.password,
                               p.needsShellCommand ? QStringLiteral("1") : QStringLiteral("0"),
                               p.shellCommand, p.cliPrefix}),
                  row);
    }
}

TEST(RouterPresets, BuiltInSpecialPresetIsReadFromItsDataFile)
{
    // The built-in logins file beside the executable must hold exactly one preset.
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/builtin-logins.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto presets = parseSpecialPresets(f.readAll());
    ASSERT_EQ(presets.size(), 1u);
    const SpecialPreset& p = presets[0];
    EXPECT_EQ(presetEntry(p.maker, p.model), QStringLiteral("ZTE ZXDSL931vII"));
    EXPECT_EQ(p.address, QStringLiteral("192.168.1.254"));
    EXPECT_EQ(p.cliPrefix, QStringLiteral("xdslctl"));
    // Prompts and responses are paired by position across ten slots: "Username:" is answered with
    // "admin", the first "Password:" with nothing, and slots 8 to 10 are empty.
    const std::array<QString, 10> prompts = {QStringLiteral("Username:"),
                                             QStringLiteral("Password:"),
                                             QStringLiteral("CLI>"),
                                             QStringLiteral("Password:"),
                                             QStringLiteral("CLI#"),
                                             QStringLiteral("Login: "),
                                             QStringLiteral("Password:"),
                                             {},
                                             {},
                                             {}};
    const std::array<QString, 10> responses = {QStringLiteral("admin"),
                                               {},
                                               QStringLiteral("enable"),
                                               QStringLiteral("qzx"),
                                               QStringLiteral("shell"),
                                               QStringLiteral("root"),
                                               QStringLiteral("wemp"),
                                               {},
                                               {},
                                               {}};
    EXPECT_EQ(p.prompts, prompts);
    EXPECT_EQ(p.responses, responses);
}

TEST(RouterPresets, SpecialPresetTextIsTyped)
{
    // A ';' line is a comment and each bracketed section starts a preset. CRLF and LF both end
    // lines, key case does not matter, blanks around '=' are trimmed, and quotes are removed while
    // the blank inside them is kept. Numbers count from 1, so Prompt2 fills prompts[1], and
    // Response11 lies beyond the ten slots and is dropped. Unknown keys such as Colour are
    // ignored.
    const auto presets = parseSpecialPresets("; comment\n"
                                             "[First]\r\n"
                                             "maker = A\r\n"
                                             "PROMPT2=\"> \"\n"
                                             "Response11=ignored\n"
                                             "Response3=abcdefghijklmnopqrstuvwxyz\n"
                                             "Colour=blue\n"
                                             "[Second]\n"
                                             "Model=B\n");
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].maker, QStringLiteral("A"));
    EXPECT_EQ(presets[0].prompts[1], QStringLiteral("> "));
    // Twenty-six letters are cut to the first 16.
    EXPECT_EQ(presets[0].responses[2], QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(presets[1].model, QStringLiteral("B"));
    // Keys before any section belong to no preset, so nothing is returned.
    EXPECT_TRUE(parseSpecialPresets("not=a preset\n").empty());
}

// Builds a file image from the records and parses it, as a real file would be.
std::vector<RouterPreset> records(std::initializer_list<Record> list)
{
    return parseRouterPresets(lumaret::test::routersFile(list));
}

TEST(RouterPresets, TheListsOfBothPages)
{
    const auto file = records({router("Acme", "R1"), router("Acme", "R2")});
    SpecialPreset zte;
    zte.maker = QStringLiteral("ZTE");
    zte.model = QStringLiteral("ZXDSL931vII");
    // The login page lists a placeholder and then one "maker model" entry per record.
    EXPECT_EQ(routerBoxEntries(file), (QStringList{QStringLiteral("Select router model"),
                                                   QStringLiteral("Acme R1"), QStringLiteral("Acme R2")}));
    // The special page puts the built-ins first, then a 17-dash separator, then the file's
    // records.
    EXPECT_EQ(sRouterBoxEntries({zte}, file, true),
              (QStringList{QStringLiteral("Select router model"), QStringLiteral("ZTE ZXDSL931vII"),
                           QStringLiteral("-----------------"), QStringLiteral("Acme R1"),
                           QStringLiteral("Acme R2")}));
    // With no file records and false, the list ends after the built-ins.
    EXPECT_EQ(sRouterBoxEntries({zte}, {}, false),
              (QStringList{QStringLiteral("Select router model"), QStringLiteral("ZTE ZXDSL931vII")}));
}

// The Thomson box follows the chosen entry's first word, as its maker writes
// it; "Select router model" clears it.
TEST(RouterPresets, TechnicolorMakerMarksAThomsonRouter)
{
    const auto file =
        records({router("Technicolor", "TG1"), router("TECHNICOLOR", "TG2"), router("Acme", "R1")});
    const QStringList entries = routerBoxEntries(file);
    // Index 1 ("Technicolor") is a Thomson router, but 2 ("TECHNICOLOR") is not, so the maker's
    // spelling and case must match. The placeholder at 0 clears the mark.
    const std::pair<int, bool> cases[] = {{1, true}, {2, false}, {3, false}, {0, false}};
    for (const auto& [index, thomson] : cases) {
        EXPECT_EQ(chooseLoginPreset(file, index, entries.at(index)).thomson, thomson) << index;
    }
}

// Prefixes match the list entries exactly; an empty one means "adsl"; one of
// no entry shows the page's fallback and keeps the stored index.
TEST(RouterPresets, PrefixChoice)
{
    // Prefixes that match an entry exactly, an empty one, one differing only in case, and one with
    // an extra character.
    const auto file = records({router("A", "1", "xdslctl"), router("A", "2", ""), router("A", "3", "XDSLCTL"),
                               router("A", "4", "xdslctl2")});
    const struct {
        int record;
        int shownLogin;
        int shownSpecial;
        // The stored prefix index, or nullopt when the prefix matches no entry and the stored one
        // is kept.
        std::optional<int> index;
    } cases[] = {{1, 6, 6, 6},
                 {2, 0, 0, 0},
                 {3, 0, kNotConfigured, std::nullopt},
                 {4, 0, kNotConfigured, std::nullopt}};
    for (const auto& c : cases) {
        // The record is chosen by its list index, where 0 is the placeholder, so record r sits at
        // index r.
        const LoginChoice login = chooseLoginPreset(file, c.record, QString());
        ASSERT_TRUE(login.record.has_value());
        EXPECT_EQ(login.prefix.shown, c.shownLogin) << c.record;
        EXPECT_EQ(login.prefix.index, c.index) << c.record;
        // No built-in presets: the separator is entry 1, record r is 1 + r.
        const auto special = chooseSpecialPreset({}, file, 1 + c.record);
        ASSERT_TRUE(special.has_value());
        EXPECT_EQ(special->prefix.shown, c.shownSpecial) << c.record;
        EXPECT_EQ(special->prefix.index, c.index) << c.record;
    }
}

TEST(RouterPresets, FilePresetOnTheSpecialPageBecomesLoginRows)
{
    Record withShell = router("A", "shell");
    // Flag 1 with command "sh" marks a record that needs a shell command after login.
    withShell.shell(1, "sh");
    const auto file = records({router("A", "plain"), withShell});
    SpecialPreset builtIn;
    // Filling every prompt with "p" makes the built-in easy to tell apart from presets made from
    // file records.
    builtIn.prompts.fill(QStringLiteral("p"));
    const std::vector<SpecialPreset> builtIns{builtIn};

    // Built-in preset 1, separator 2, records from 3.
    const auto plain = chooseSpecialPreset(builtIns, file, 3);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->address, QStringLiteral("192.168.1.1"));
    const std::array<QString, 10> prompts{QStringLiteral(":"), QStringLiteral(":")};
    const std::array<QString, 10> responses{QStringLiteral("admin"), QStringLiteral("secret")};
    EXPECT_EQ(plain->prompts, prompts);
    EXPECT_EQ(plain->responses, responses);

    const auto shell = chooseSpecialPreset(builtIns, file, 4);
    ASSERT_TRUE(shell.has_value());
    // With the flag set, a third row waits for ">" and answers with the shell command, and the
    // fourth stays empty.
    EXPECT_EQ(shell->prompts[2], QStringLiteral(">"));
    EXPECT_EQ(shell->responses[2], QStringLiteral("sh"));
    EXPECT_TRUE(shell->prompts[3].isEmpty());

    EXPECT_EQ(chooseSpecialPreset(builtIns, file, 1)->prompts, builtIn.prompts);
    // -1 is out of range, 0 is the placeholder, 2 is the separator, and 5 is one past the last
    // record: none of them gives a preset.
    for (int nothing : {-1, 0, 2, 5}) {
        EXPECT_FALSE(chooseSpecialPreset(builtIns, file, nothing).has_value()) << nothing;
    }
}

} // namespace
