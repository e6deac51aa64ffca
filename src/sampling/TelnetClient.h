#pragma once
// The login-aware telnet client. libtelnet runs the protocol (option
// negotiation, IAC escaping) over a blocking QTcpSocket, so negotiation never
// shows up in reply text. All calls are made from the worker thread that
// connected; the settings are written by the UI thread only while no worker
// runs.

#include <QByteArray>
#include <QString>
#include <memory>

class QTcpSocket;
struct telnet_t;
union telnet_event_t;

namespace lumaret {

// Waits and bounds of one conversation. The defaults are what routers need;
// tests shorten the waits where the test is not about them.
struct TelnetTimings {
    int silenceMs = 1000; // a reply ends after this long without data
    int stepWaitMs = 50;  // pause between the login steps
    int connectTimeoutMs = 10000;
    // A router that never falls silent must not hold the worker forever: past
    // either bound the command fails with its own result code.
    int maxReplyMs = 60000;
    qint64 maxReplyBytes = 4 * 1024 * 1024;
};

// A call that failed, with the reason (stands in for a raised error).
struct TelnetError {
    QString message;
};

template <typename T> struct TelnetResult {
    bool ok = true;
    T value{};
    QString error;
    static TelnetResult fail(QString e) { return TelnetResult{false, T{}, std::move(e)}; }
};

class TelnetClient {
public:
    explicit TelnetClient(TelnetTimings timings = {});
    ~TelnetClient();
    TelnetClient(const TelnetClient&) = delete;
    TelnetClient& operator=(const TelnetClient&) = delete;

    // Settings (persist between conversations).
    QString targetHost;
    QString targetPort; // empty means "23"
    QString userName;
    QString password;
    QString loginPrompt = QStringLiteral("Login:");
    QString passwordPrompt = QStringLiteral("Password:");
    bool alwaysSendLogin = false;
    bool loginDelay = false;
    quint16 loginDelayTime = 100;
    bool useCRLF = false;

    const TelnetTimings& timings() const { return timings_; }
    bool connected() const { return connected_; }
    // The last text collected during the login.
    QString loginReply() const { return loginReply_; }
    // The router closed the connection after the password was sent; many do
    // that after "Login incorrect". loginReply() then holds what it said.
    bool hungUpAfterPassword() const { return hungUpAfterPassword_; }

    // "Connected", or a text saying why not. Never fails itself: every
    // connection problem is part of the returned text.
    QString connectAndLogin();
    // The reply to one command line (prompt included), or a failure.
    TelnetResult<QString> runCommand(const QString& command);
    void logout();

private:
    friend void telnetEventHandler(telnet_t*, telnet_event_t*, void*);
    TelnetResult<QString> receiveReply();
    bool sendLine(const QString& text);
    void closeSocket();
    void sleepMs(int ms) const;

    TelnetTimings timings_;
    std::unique_ptr<QTcpSocket> socket_;
    telnet_t* telnet_ = nullptr;
    QByteArray pending_; // decoded text not yet collected
    bool protocolError_ = false;
    bool connected_ = false;
    bool hungUpAfterPassword_ = false;
    QString loginReply_;
};

// Text as routers send it: 8-bit characters; CR LF and CR NUL become LF,
// stray CR and NUL are dropped so the parsers see plain lines.
QString decodeRouterText(const QByteArray& bytes);

} // namespace lumaret
