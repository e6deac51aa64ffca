// SPDX-License-Identifier: GPL-3.0-or-later
// The web view answered without a socket: its addresses, what a chart may
// be asked, what each page shows and leaves out, and its login.

#include "monitor/WebSite.h"
#include "monitor/Monitor.h"
#include "sampling/Exchange.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace lumaret;

namespace {

// Reads a fixture file as UTF-8 text, or gives an empty string when it cannot be opened, so SetUp
// can assert that the router reply it needs is present.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(LUMARET_FIXTURES_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Builds a plain GET request from one address: the path is the text before the first '?', and the
// query is whatever follows it.
WebRequest get(const QString& pathAndQuery)
{
    const qsizetype q = pathAndQuery.indexOf(QLatin1Char('?'));
    WebRequest r;
    // When there is no '?', q is -1 and QString::left of a negative count gives back the whole
    // string, so the path is the address unchanged.
    r.encodedPath = pathAndQuery.left(q);
    if (q >= 0) {
        r.query = QUrlQuery(pathAndQuery.mid(q + 1));
    }
    return r;
}

// Gives the value of the first header with this exact name, or an empty array when the response
// has none.
QByteArray header(const WebResponse& r, const QByteArray& name)
{
    for (const auto& [k, v] : r.headers) {
        if (k == name) {
            return v;
        }
    }
    return {};
}

// Two lines, one of them with a name that is markup, a slash and a
// placeholder at once; both sampled from a real router's reply.
class WebSiteTest : public ::testing::Test {
protected:
    // Both monitors share clock_ and one program folder. Only the first, "attic", gets samples and
    // an event, so the second stays a line with no figures.
    void SetUp() override
    {
        ASSERT_FALSE(fixture("router-replies/stats-vdsl2-xdsl2mqtt-1.txt").isEmpty());
        for (const QString& name : {QStringLiteral("attic"), QStringLiteral("<b>%1&\"x'/y")}) {
            MonitorConfig config;
            // The trailing slash matters because the monitor's files are named by appending to
            // programDir.
            config.programDir = dir_.path() + QLatin1Char('/');
            auto m = std::make_unique<Monitor>(config, clock_);
            AppSettings s = m->settings();
            // Every line is given the same router address, and the page tests check that this
            // address never appears in any page.
            s.login.ipAddress = QStringLiteral("192.0.2.7");
            m->setSettings(s);
            // lines_ holds plain pointers into monitors_, which owns the monitors; both vectors
            // are filled in step.
            lines_.push_back({name, m.get()});
            monitors_.push_back(std::move(m));
        }
        // Three samples, so each chart address on a page carries v=3.
        for (int i = 0; i < 3; ++i) {
            sample(*monitors_[0]);
        }
        // The event text names the router's address, which the events page must show replaced.
        monitors_[0]->eventLog().logEvent(100, QStringLiteral("No answer from 192.0.2.7 on port 23"));
    }

    // Runs one fixture reply through the monitor as a finished sample, then moves the clock on 30
    // seconds so the next sample lands at a later time.
    void sample(Monitor& m)
    {
        Exchange ex;
        ex.statsOutput = fixture("router-replies/stats-vdsl2-xdsl2mqtt-1.txt");
        m.sampleFinished(m.processSample(ex, false, clock_.now()));
        clock_.advanceSeconds(30);
    }

    // By default the login has an empty name and hash, and with it every address below answers
    // without asking for one. The line list is read through the lambda, so the site sees lines_ as
    // it stands when it answers.
    WebSite site(WebLogin login = {{}, {}})
    {
        return WebSite([this] { return lines_; }, std::move(login), clock_);
    }

    // The fields are destroyed in reverse order, so the monitors go before the clock and folder
    // they use.
    QTemporaryDir dir_;
    ManualClock clock_;
    std::vector<std::unique_ptr<Monitor>> monitors_;
    std::vector<WebSite::Line> lines_;
};

TEST_F(WebSiteTest, AddressesAreLookedUpAndAnsweredWithTheRightStatus)
{
    WebSite web = site();
    struct Case {
        const char* path;
        int status;
        const char* type;
    } const cases[] = {
        {"/", 200, "text/html"},
        {"/style.css", 200, "text/css"},
        {"/refresh.js", 200, "text/javascript"},
        {"/line/attic", 200, "text/html"},
        {"/line/attic?hours=168", 200, "text/html"},
        {"/line/attic?hours=5", 400, "text/html"},
        {"/line/%3Cb%3E%251%26%22x'%2Fy", 200, "text/html"},
        {"/line/attic/events", 200, "text/plain"},
        {"/line/attic/chart/margin.png?hours=6&w=300&h=200&dpr=2&v=9", 200, "image/png"},
        {"/line/attic/chart/margin.png?w=5000", 400, "text/plain"},
        {"/line/attic/chart/margin.png?w=2100&dpr=2", 400, "text/plain"},
        {"/line/attic/chart/margin.png?dpr=nan", 400, "text/plain"},
        {"/line/attic/chart/margin.png?file=/etc/passwd", 400, "text/plain"},
        // The router gave no bit table: there is no such picture yet.
        {"/line/attic/chart/bits.png", 404, "text/html"},
        {"/line/attic/chart/../../lumaret.ini", 404, "text/html"},
        {"/line/attic/chart/margin", 404, "text/html"},
        {"/line/nobody", 404, "text/html"},
        {"/line/attic/", 404, "text/html"},
        {"/lumaret.ini", 404, "text/html"},
        {"/line", 404, "text/html"},
    };
    // Every answer carries the same two guarding headers, including the errors. The type is
    // matched by prefix because it may carry a charset after it.
    for (const Case& c : cases) {
        const WebResponse r = web.answer(get(QString::fromLatin1(c.path)), 0);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_TRUE(r.type.startsWith(c.type)) << c.path << " " << r.type.toStdString();
        EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff") << c.path;
        EXPECT_TRUE(header(r, "Content-Security-Policy").contains("default-src 'none'")) << c.path;
    }

    // Any request that is not read-only is refused with 405, and the Allow header names the two
    // methods that are answered.
    WebRequest post = get(QStringLiteral("/"));
    post.readOnly = false;
    const WebResponse refused = web.answer(post, 0);
    EXPECT_EQ(refused.status, 405);
    EXPECT_EQ(header(refused, "Allow"), "GET, HEAD");

    // HEAD gets the status GET would get, with no body.
    WebRequest head = get(QStringLiteral("/line/attic"));
    head.head = true;
    const WebResponse headAnswer = web.answer(head, 0);
    EXPECT_EQ(headAnswer.status, 200);
    EXPECT_TRUE(headAnswer.body.isEmpty());
}

TEST_F(WebSiteTest, AChartIsThePictureAskedForAndIsDrawnAgainAfterASample)
{
    WebSite web = site();
    // The picture's size in pixels is the asked size times dpr: 320 × 1.5 = 480 by 160 × 1.5 =
    // 240.
    const QString address = QStringLiteral("/line/attic/chart/speed.png?hours=1&w=320&h=160&dpr=1.5");
    const WebResponse first = web.answer(get(address), 0);
    const QImage picture = QImage::fromData(first.body, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(480, 240));
    // The picture is the chart: far more than a blank background.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 2000);

    // Without a new sample the same address gives the same bytes; one more sample changes them.
    EXPECT_EQ(web.answer(get(address), 0).body, first.body);
    sample(*monitors_[0]);
    EXPECT_NE(web.answer(get(address), 0).body, first.body);
    // The line's own chart keeps its page: the picture drew from a copy.
    EXPECT_EQ(monitors_[0]->timeModel(TimeChart::Speed).hoursPerPage(),
              monitors_[0]->settings().graphs.hoursPerPage);
}

TEST_F(WebSiteTest, PagesShowTheFiguresEscapedAndNeverTheRoutersAddress)
{
    WebSite web = site();
    const QString index = QString::fromUtf8(web.answer(get(QStringLiteral("/")), 0).body);
    EXPECT_TRUE(index.contains(QStringLiteral(">attic</a>")));
    // <, >, &, the double quote and the single quote become entities, while % and / are left as
    // they are.
    EXPECT_TRUE(index.contains(QStringLiteral("&lt;b&gt;%1&amp;&quot;x&#39;/y</a>")));
    EXPECT_TRUE(index.contains(QStringLiteral("href=\"/line/%3Cb%3E%251%26%22x%27%2Fy\"")));
    EXPECT_FALSE(index.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(index.contains(QStringLiteral("<span class=\"status idle\">Not recording</span>")));
    EXPECT_TRUE(index.contains(QStringLiteral("<dd class=\"down\">")));

    const QString page = QString::fromUtf8(web.answer(get(QStringLiteral("/line/attic?hours=6")), 0).body);
    EXPECT_TRUE(page.contains(QStringLiteral("aria-current=\"page\">6 h<")));
    // Each chart defaults to 640 by 300 at dpr 2. The & are escaped inside the attribute, and v=3
    // counts the three samples.
    EXPECT_TRUE(page.contains(
        QStringLiteral("/line/attic/chart/margin.png?hours=6&amp;w=640&amp;h=300&amp;dpr=2&amp;v=3 2x")));
    EXPECT_FALSE(page.contains(QStringLiteral("chart/bits.png")));
    EXPECT_TRUE(page.contains(QStringLiteral("SNR margin")));
    const QString events = QString::fromUtf8(web.answer(get(QStringLiteral("/line/attic/events")), 0).body);
    // The events page shows the router's address as "(router)".
    EXPECT_TRUE(events.contains(QStringLiteral("No answer from (router) on port 23")));
    for (const QString& text : {index, page, events}) {
        EXPECT_FALSE(text.contains(QStringLiteral("192.0.2.7")));
    }
}

// A picture of few colours is written with a palette, one of many in 32
// bits: both come back pixel for pixel.
TEST(WebPng, EveryPixelComesBackAsDrawn)
{
    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(qRgb(255, 255, 216));
    for (int x = 0; x < 300; ++x) {
        flat.setPixel(x, 100 + x % 7, qRgb(255, 0, 0));
        // The near-black (1,2,3) beside green makes a palette keep colours that differ from black
        // by single steps.
        flat.setPixel(x, 50, x % 2 ? qRgb(0, 128, 0) : qRgb(1, 2, 3));
    }
    QImage smooth(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            smooth.setPixel(x, y, qRgb(x % 256, y, (x * y) % 251));
        }
    }
    for (const QImage& image : {flat, smooth}) {
        // The read-back image is turned into 32 bits, so a palette image compares pixel for pixel
        // with the one drawn.
        const QImage back = QImage::fromData(webPng(image), "PNG").convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(back, image);
    }
}

TEST(WebLogin, OnlyTheStoredNameAndPasswordPass)
{
    const QString hash = webPasswordHash(QStringLiteral("s3cret pass"));
    EXPECT_FALSE(hash.contains(QStringLiteral("s3cret")));
    EXPECT_NE(hash, webPasswordHash(QStringLiteral("s3cret pass"))) << "each hash has its own salt";
    EXPECT_TRUE(webPasswordMatches(hash, QStringLiteral("s3cret pass")));
    EXPECT_FALSE(webPasswordMatches(hash, QStringLiteral("s3cret pas")));
    // parts is everything after the second ':' of the stored text. The variants below keep it, but
    // put another name or count in front of it.
    const QString parts = hash.section(QLatin1Char(':'), 2);
    // Each of these is refused for the right password: empty, plain text, another scheme, a
    // changed count, fields that cannot be read, and a hash with its end cut off.
    for (const QString& stored : {QString(), QStringLiteral("s3cret pass"), QStringLiteral("md5:1:") + parts,
                                  QStringLiteral("pbkdf2-sha256:99999999:") + parts,
                                  QStringLiteral("pbkdf2-sha256:20000:!!:!!"), hash.chopped(4)}) {
        EXPECT_FALSE(webPasswordMatches(stored, QStringLiteral("s3cret pass"))) << stored.toStdString();
    }

    WebLogin login(QStringLiteral("me"), hash);
    // Builds a Basic authorization value from "name:password".
    auto basic = [](const char* pair) { return "Basic " + QByteArray(pair).toBase64(); };
    EXPECT_EQ(login.check(basic("me:s3cret pass"), 0), WebLogin::Answer::Accepted);
    EXPECT_EQ(login.check(basic("me:s3cret pass"), 0), WebLogin::Answer::Accepted);
    // The right password under another name is refused.
    EXPECT_EQ(login.check(basic("you:s3cret pass"), 0), WebLogin::Answer::Refused);
    EXPECT_EQ(login.check("", 0), WebLogin::Answer::Refused);
    EXPECT_EQ(login.check("Bearer abc", 0), WebLogin::Answer::Refused);
    // Guesses are held back: a few a second are checked, then none until
    // the second is over; a login already accepted still passes.
    for (int i = 0; i < 4; ++i) {
        // Four wrong guesses at time 100 are each checked and refused.
        EXPECT_EQ(login.check(basic("me:guess"), 100), WebLogin::Answer::Refused);
    }
    // The fifth guess within the same second is not checked at all.
    EXPECT_EQ(login.check(basic("me:guess"), 200), WebLogin::Answer::TooManyTries);
    // The right login is accepted even while guesses are held back.
    EXPECT_EQ(login.check(basic("me:s3cret pass"), 300), WebLogin::Answer::Accepted);
    // At 1200 the second that began at 100 is over, so guesses are checked again.
    EXPECT_EQ(login.check(basic("me:guess"), 1200), WebLogin::Answer::Refused);
}

// Unknown lines and the stylesheet also get 401 rather than 404, and the body never names a line.
TEST_F(WebSiteTest, WithALoginEveryAddressAsksForIt)
{
    WebSite web = site(WebLogin(QStringLiteral("me"), webPasswordHash(QStringLiteral("pw"))));
    for (const char* path :
         {"/", "/style.css", "/line/attic", "/line/attic/chart/margin.png", "/line/nobody"}) {
        const WebResponse r = web.answer(get(QString::fromLatin1(path)), 0);
        EXPECT_EQ(r.status, 401) << path;
        EXPECT_TRUE(header(r, "WWW-Authenticate").startsWith("Basic realm=")) << path;
        EXPECT_FALSE(r.body.contains("attic")) << path;
    }
    WebRequest r = get(QStringLiteral("/line/attic"));
    r.authorization = "Basic " + QByteArray("me:pw").toBase64();
    EXPECT_EQ(web.answer(r, 0).status, 200);
}

} // namespace
