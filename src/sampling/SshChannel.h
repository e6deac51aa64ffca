// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SSH as a router channel, through libssh: the router's host key checked
// against lumaret's own known_hosts (never the user's ~/.ssh or its config),
// authentication by key file, password or keyboard-interactive, then a shell
// on a PTY that the client drives as it drives a telnet session after its
// login. Every call is bounded in time and made from the worker thread.

#include "sampling/RouterChannel.h"

struct ssh_session_struct;
struct ssh_channel_struct;

namespace lumaret {

struct SshSettings {
    QString userName;
    QString password;
    QString keyFile; // empty: no key
    QString keyPassphrase;
    // lumaret's own known_hosts; the first key of a router is added to it
    // only when its fingerprint is the one accepted below.
    QString knownHostsPath;
    // "SHA256:..." the user accepted for a router not known yet.
    QString acceptedFingerprint;
    // Old routers offer only SHA-1 key exchange, ssh-rsa, CBC ciphers and
    // HMAC-SHA1: with this they are added after libssh's own lists.
    bool oldAlgorithms = false;
};

enum class HostKeyState {
    NotChecked,
    Known,    // in known_hosts
    Accepted, // new, matched the accepted fingerprint, now in known_hosts
    Unknown,  // new and not accepted: nothing was sent
    Changed,  // differs from the one known: nothing was sent
};

class SshChannel final : public RouterChannel {
public:
    explicit SshChannel(SshSettings settings);
    ~SshChannel() override;
    SshChannel(const SshChannel&) = delete;
    SshChannel& operator=(const SshChannel&) = delete;

    ChannelOpen open(const QString& host, quint16 port, int timeoutMs) override;
    bool send(const QByteArray& bytes, int waitMs) override;
    Read read(QByteArray& out, int waitMs) override;
    bool isOpen() const override;
    void close() override;
    QString failure() const override { return failure_; }

    // After open: what the host key check found, the key's fingerprint
    // ("SHA256:..."), and whether the router refused every way of logging in.
    HostKeyState hostKeyState() const { return hostKey_; }
    QString fingerprint() const { return fingerprint_; }
    bool authenticationFailed() const { return authFailed_; }

private:
    HostKeyState checkHostKey();
    bool authenticate();

    SshSettings settings_;
    ssh_session_struct* session_ = nullptr;
    ssh_channel_struct* channel_ = nullptr;
    HostKeyState hostKey_ = HostKeyState::NotChecked;
    QString fingerprint_;
    bool authFailed_ = false;
    QString failure_;
};

// The algorithm lists offered with "old algorithms" on: libssh's defaults
// with the legacy ones after them.
struct SshAlgorithms {
    QByteArray kex, hostKeys, ciphers, macs;
};
SshAlgorithms sshAlgorithms(bool oldAlgorithms);

} // namespace lumaret
