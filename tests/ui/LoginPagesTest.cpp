// SPDX-License-Identifier: GPL-3.0-or-later
// The Login and Special login pages: what typing does to the address and
// port boxes, and what choosing a preset puts into the pages.

#include "WindowFixture.h"
#include "app/pages/ConfigPages.h"
#include "app/pages/LoginPresets.h"
#include "support/RouterRecords.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::Record;
using lumaret::test::router;
using lumaret::test::SettingsWindow;

namespace {

struct KeyCase {
    const char* box;
    const char* typed;
    const char* kept;
};

class KeyFilters : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilters, TypedCharactersOutsideTheBoxesSetAreDropped)
{
    SettingsWindow win;
    auto* edit = win.find<QLineEdit>(GetParam().box);
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(edit->text(), QString::fromLatin1(GetParam().kept));
    // The editing keys are taken.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QString::fromLatin1(GetParam().kept).chopped(1).mid(1));
    // Pasting is not typing: a host name still gets in.
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("router.lan"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("router.lan"));
}

INSTANTIATE_TEST_SUITE_P(LoginPages, KeyFilters,
                         ::testing::Values(KeyCase{"IPedit", "19a2.1x68-.1 ", "192.168.1"},
                                           KeyCase{"SIPEdit", "10.Z0.:0.1", "10.0.0.1"},
                                           KeyCase{"Portedit", "2a3.2 3", "2323"},
                                           KeyCase{"SPortEdit", "8-0x8:0", "8080"}));

TEST(LoginPages, EachTypedDigitReachesTheExchangeAndAnEmptyBoxMeans23)
{
    SettingsWindow win;
    const std::pair<const char*, QString Exchange::*> boxes[] = {{"Portedit", &Exchange::loginPort},
                                                                 {"SPortEdit", &Exchange::specialPort}};
    for (const auto& [name, port] : boxes) {
        auto* edit = win.find<QLineEdit>(name);
        edit->clear();
        QStringList seen;
        for (const char* digit : {"2", "3", "2", "3"}) {
            QTest::keyClicks(edit, QString::fromLatin1(digit));
            seen << win.w->cycle().exchange().*port;
        }
        EXPECT_EQ(seen, (QStringList{QStringLiteral("2"), QStringLiteral("23"), QStringLiteral("232"),
                                     QStringLiteral("2323")}))
            << name;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        EXPECT_EQ(win.w->cycle().exchange().*port, QStringLiteral("23")) << name;
    }
}

// A window whose settings directory holds its own routers.dat (which wins
// over the sample shipped beside the program).
struct PresetWindow : SettingsWindow {
    explicit PresetWindow(std::initializer_list<Record> records)
    {
        lumaret::test::writeRoutersFile(programDir() + QStringLiteral("routers.dat"), records);
        restart(QStringLiteral("[stats]\nCommandindex=3\nSCommandindex=3\n"));
    }
    void choose(const char* box, int index)
    {
        auto* b = find<QComboBox>(box);
        b->setCurrentIndex(index);
        Q_EMIT b->activated(index);
    }
    QString text(const char* name) const { return find<QLineEdit>(name)->text(); }
};

// The demo's simulated router is a preset of the demo alone: a user's own
// list never offers a login that only the demo can answer.
TEST(LoginPages, TheSimulatedRouterIsOfferedOnlyInTheDemo)
{
    QTemporaryDir dir;
    lumaret::test::writeRoutersFile(dir.filePath(QStringLiteral("routers.dat")),
                                    {router("Acme", "R1", "xdslctl"), router("lumaret", "routersim", "xdslctl")});
    const QString programDir = dir.path() + QLatin1Char('/');
    auto models = [](const PresetData& d) {
        QStringList out;
        for (const RouterPreset& p : d.routers.presets) {
            out << p.model;
        }
        return out;
    };
    EXPECT_EQ(models(loadPresetData(programDir, false)), QStringList{QStringLiteral("R1")});
    EXPECT_EQ(models(loadPresetData(programDir, true)), (QStringList{QStringLiteral("R1"), QStringLiteral("routersim")}));
}

Record withShell(Record r, const QByteArray& command)
{
    r.shell(1, command);
    return r;
}

TEST(LoginPages, AFilePresetFillsTheLoginPage)
{
    PresetWindow win({withShell(router("Acme", "R1", "xdslctl"), "sh2"), router("Technicolor", "TG1", "xdsl"),
                      router("TECHNICOLOR", "TG2", ""), router("Acme", "R3", "nosuch")});
    ConfigPages& p = win.w->config();
    EXPECT_EQ(p.routerBox->count(), 5);
    EXPECT_EQ(p.routerBox->currentIndex(), 0);
    EXPECT_EQ(p.commandIndex, 3); // the stored choice selects an entry of the filled list
    p.portEdit->setText(QStringLiteral("2323"));

    win.choose("RouterBox", 1);
    EXPECT_EQ(win.text("IPedit"), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(win.text("Nameedit"), QStringLiteral("admin"));
    EXPECT_EQ(win.text("Passwordedit"), QStringLiteral("secret"));
    EXPECT_EQ(p.passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(win.text("Portedit"), QStringLiteral("23"));
    EXPECT_TRUE(p.secondStage->isChecked());
    EXPECT_TRUE(p.shellCommand->isEnabled());
    EXPECT_EQ(win.text("Shellcommand"), QStringLiteral("sh2"));
    EXPECT_EQ(p.commandBox->currentIndex(), 6);
    EXPECT_EQ(p.commandIndex, 6);
    EXPECT_FALSE(p.thomBox->isChecked());

    win.choose("RouterBox", 2); // Technicolor: a Thomson router, which cannot be tweaked
    EXPECT_TRUE(p.thomBox->isChecked());
    EXPECT_FALSE(p.secondStage->isChecked());
    EXPECT_FALSE(p.secondStage->isEnabled());
    EXPECT_FALSE(win.tabVisible("Tweakingtab"));
    EXPECT_EQ(p.commandIndex, 7);

    win.choose("RouterBox", 0); // changes nothing but the Thomson box
    EXPECT_FALSE(p.thomBox->isChecked());
    EXPECT_TRUE(win.tabVisible("Tweakingtab"));
    EXPECT_EQ(win.text("IPedit"), QStringLiteral("192.168.1.1"));

    win.choose("RouterBox", 3); // capitals are another maker; no prefix means "adsl"
    EXPECT_FALSE(p.thomBox->isChecked());
    EXPECT_EQ(p.commandBox->currentIndex(), 0);
    EXPECT_EQ(p.commandIndex, 0);

    p.commandIndex = 5;
    win.choose("RouterBox", 4); // a prefix of no entry shows "adsl" and keeps the choice
    EXPECT_EQ(p.commandBox->currentIndex(), 0);
    EXPECT_EQ(p.commandIndex, 5);
}

TEST(LoginPages, SpecialLoginPresets)
{
    PresetWindow win({router("Acme", "R1", "adslctl"), router("Acme", "R2", "nosuch")});
    ConfigPages& p = win.w->config();
    // Built-in preset, separator, then the file's records.
    EXPECT_EQ(p.sRouterBox->itemText(1), QStringLiteral("ZTE ZXDSL931vII"));
    EXPECT_EQ(p.sRouterBox->itemText(2), QStringLiteral("-----------------"));
    EXPECT_EQ(p.sRouterBox->itemText(3), QStringLiteral("Acme R1"));
    p.specialLogin->setChecked(true);
    p.maxResponse->setValue(4);
    p.sPortEdit->setText(QStringLiteral("2323"));

    win.choose("SRouterBox", 1);
    EXPECT_EQ(win.text("SIPEdit"), QStringLiteral("192.168.1.254"));
    EXPECT_EQ(win.text("SPortEdit"), QStringLiteral("23"));
    EXPECT_EQ(p.promptEdits[5]->text(), QStringLiteral("Login: "));
    EXPECT_EQ(p.responseEdits[6]->text(), QStringLiteral("wemp"));
    EXPECT_EQ(p.sCommandBox->currentIndex(), 6);
    EXPECT_EQ(p.sCommandIndex, 6);
    // Answers to password prompts are masked like the Login page's password.
    for (size_t n = 0; n < 10; ++n) {
        EXPECT_EQ(p.responseEdits[n]->echoMode(),
                  n == 1 || n == 3 || n == 6 ? QLineEdit::Password : QLineEdit::Normal)
            << n + 1;
    }

    win.choose("SRouterBox", 3); // a file preset without the shell flag
    EXPECT_EQ(p.promptEdits[0]->text(), QStringLiteral(":"));
    EXPECT_EQ(p.responseEdits[0]->text(), QStringLiteral("admin"));
    EXPECT_EQ(p.responseEdits[1]->text(), QStringLiteral("secret"));
    EXPECT_EQ(p.responseEdits[1]->echoMode(), QLineEdit::Password); // its prompt is ":"
    EXPECT_EQ(p.responseEdits[3]->echoMode(), QLineEdit::Normal);
    for (size_t n = 2; n < 10; ++n) {
        EXPECT_TRUE(p.promptEdits[n]->text().isEmpty() && p.responseEdits[n]->text().isEmpty()) << n + 1;
    }
    EXPECT_EQ(win.text("SIPEdit"), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(p.sCommandIndex, 3);

    win.choose("SRouterBox", 4); // a prefix of no entry shows "Not configured" and keeps the choice
    EXPECT_EQ(p.sCommandBox->currentIndex(), kNotConfigured);
    EXPECT_EQ(p.sCommandIndex, 3);

    p.responseEdits[0]->setText(QStringLiteral("mine"));
    for (int nothing : {2, 0}) {
        win.choose("SRouterBox", nothing);
        EXPECT_EQ(p.responseEdits[0]->text(), QStringLiteral("mine")) << nothing;
    }
    // What a preset never touches.
    EXPECT_TRUE(p.specialLogin->isChecked());
    EXPECT_EQ(p.maxResponse->value(), 4);
}

// A wheel passing over a closed list, and the keys that would step it, leave
// the login as it is: only a pick in the opened list applies a preset or a
// prefix.
TEST(LoginPages, OnlyAPickInTheOpenedListChangesALoginList)
{
    PresetWindow win({router("Acme", "R1", "xdslctl"), router("Acme", "R2", "adsl")});
    ConfigPages& p = win.w->config();
    win.w->show();
    p.ipEdit->setText(QStringLiteral("10.0.0.9"));
    p.sIpEdit->setText(QStringLiteral("10.0.0.8"));
    for (const char* name : {"RouterBox", "SRouterBox", "Commandbox", "SCommandBox"}) {
        auto* list = win.find<QComboBox>(name);
        const int before = list->currentIndex();
        const QPointF at(5, 5);
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        EXPECT_EQ(list->currentIndex(), before) << name;
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_A}) {
            QTest::keyClick(list, key);
            list->hidePopup();
            EXPECT_EQ(list->currentIndex(), before) << name << " key " << key;
        }
    }
    EXPECT_EQ(win.text("IPedit"), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(win.text("SIPEdit"), QStringLiteral("10.0.0.8"));
    EXPECT_EQ(std::make_pair(p.commandIndex, p.sCommandIndex), std::make_pair(3, 3));

    // Down opens the list with the next entry lit; Enter there chooses it.
    QTest::keyClick(p.routerBox, Qt::Key_Down);
    ASSERT_TRUE(p.routerBox->view()->isVisible());
    QTest::keyClick(p.routerBox->view(), Qt::Key_Return);
    EXPECT_EQ(p.routerBox->currentIndex(), 1);
    EXPECT_EQ(win.text("IPedit"), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(p.commandIndex, 6);
}

// Without routers.dat the Login page has no list; the built-in presets are
// still offered. An unreadable file is reported and lists nothing.
TEST(LoginPages, PresetListsWithoutAUsableFile)
{
    SpecialPreset zte;
    zte.maker = QStringLiteral("ZTE");
    zte.model = QStringLiteral("ZXDSL931vII");
    const struct {
        RouterPresetFile::Status status;
        std::vector<SpecialPreset> builtIn;
        int sEntries;
        bool told;
    } cases[] = {{RouterPresetFile::Status::Missing, {}, 0, false},
                 {RouterPresetFile::Status::Missing, {zte}, 2, false},
                 {RouterPresetFile::Status::Unreadable, {zte}, 2, true}};
    for (const auto& c : cases) {
        ConfigPages pages;
        QStringList told;
        PresetData data;
        data.routers.status = c.status;
        data.builtIn = c.builtIn;
        LoginPresets presets(pages, data, [&told](const QString& m) { told << m; });
        EXPECT_EQ(pages.routerBox->count(), 0);
        EXPECT_EQ(pages.sRouterBox->count(), c.sEntries);
        EXPECT_EQ(told, c.told ? QStringList{QStringLiteral("Unable to read data from file \"routers.dat\"")}
                               : QStringList{});
    }
}

} // namespace
