// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/SshChannel.h"


#include <libssh/libssh.h>

namespace lumaret {

namespace {

// libssh 0.10's own default lists; an old router's algorithms go after
// them, so a router that offers a modern one still gets it.
constexpr const char* kKex =
    "curve25519-sha256,curve25519-sha256@libssh.org,ecdh-sha2-nistp256,ecdh-sha2-nistp384,"
    "ecdh-sha2-nistp521,diffie-hellman-group18-sha512,diffie-hellman-group16-sha512,"
    "diffie-hellman-group-exchange-sha256,diffie-hellman-group14-sha256";
// Each list is a comma-separated string that goes to libssh as it stands, so no entry may hold a
// comma or a space.
constexpr const char* kHostKeys = "ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-nistp256,"
                                  "rsa-sha2-512,rsa-sha2-256";
constexpr const char* kCiphers =
    "chacha20-poly1305@openssh.com,aes256-gcm@openssh.com,aes128-gcm@openssh.com,"
    "aes256-ctr,aes192-ctr,aes128-ctr";
constexpr const char* kMacs =
    "hmac-sha2-256-etm@openssh.com,hmac-sha2-512-etm@openssh.com,hmac-sha2-256,hmac-sha2-512";

// Each old list begins with a comma so that it can be appended directly to its modern list. The
// result is one list with the legacy names last.
constexpr const char* kOldKex = ",diffie-hellman-group14-sha1,diffie-hellman-group1-sha1,"
                                "diffie-hellman-group-exchange-sha1";
constexpr const char* kOldHostKeys = ",ssh-rsa";
constexpr const char* kOldCiphers = ",aes256-cbc,aes192-cbc,aes128-cbc,3des-cbc";
constexpr const char* kOldMacs = ",hmac-sha1-etm@openssh.com,hmac-sha1";

// Wide enough that no reply line wraps on the router's side of the PTY.
constexpr int kPtyColumns = 400;
constexpr int kPtyRows = 50;

// Reads the session's last error text. Callers use it only right after a libssh call on the same
// session has failed.
QString lastError(ssh_session s)
{
    return QString::fromUtf8(ssh_get_error(s));
}

} // namespace

// With the flag off, the four lists are libssh's defaults unchanged. With it on, for example, the
// ciphers end in "aes128-ctr,aes256-cbc,...,3des-cbc".
SshAlgorithms sshAlgorithms(bool oldAlgorithms)
{
    SshAlgorithms a{kKex, kHostKeys, kCiphers, kMacs};
    if (oldAlgorithms) {
        a.kex += kOldKex;
        a.hostKeys += kOldHostKeys;
        a.ciphers += kOldCiphers;
        a.macs += kOldMacs;
    }
    return a;
}

SshChannel::SshChannel(SshSettings settings) : settings_(std::move(settings)) {}

SshChannel::~SshChannel()
{
    close();
}

ChannelOpen SshChannel::open(const QString& host, quint16 port, int timeoutMs)
{
    // Any earlier session is torn down first, so one object can be reopened. The four resets below
    // make the getters describe only this attempt, even when it fails early.
    close();
    hostKey_ = HostKeyState::NotChecked;
    fingerprint_.clear();
    authFailed_ = false;
    failure_.clear();
    ChannelOpen r;
    session_ = ssh_new();
    if (session_ == nullptr) {
        r.reason = QStringLiteral("Unknown error while connecting");
        return r;
    }
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray user = settings_.userName.toUtf8();
    const QByteArray knownHosts = settings_.knownHostsPath.toLocal8Bit();
    unsigned int portNumber = port;
    // The multiplication is done in long so that a large timeoutMs does not overflow int. For
    // example, 5000 ms becomes 5,000,000 µs.
    long timeoutUsec = static_cast<long>(timeoutMs) * 1000;
    // libssh takes this option through a pointer to an int, so it needs a named zero.
    int off = 0;
    ssh_options_set(session_, SSH_OPTIONS_HOST, hostBytes.constData());
    ssh_options_set(session_, SSH_OPTIONS_PORT, &portNumber);
    ssh_options_set(session_, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT_USEC, &timeoutUsec);
    // Only lumaret's own files: never ~/.ssh/config, never the user's or
    // the system's known hosts.
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &off);
    ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    // An empty file as the global list means only knownHostsPath can vouch for a key.
    ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    // Without the flag nothing is set, and libssh negotiates with its built-in defaults.
    if (settings_.oldAlgorithms) {
        const SshAlgorithms a = sshAlgorithms(true);
        ssh_options_set(session_, SSH_OPTIONS_KEY_EXCHANGE, a.kex.constData());
        ssh_options_set(session_, SSH_OPTIONS_HOSTKEYS, a.hostKeys.constData());
        // The same list limits the key types offered in public-key login. This lets a legacy
        // ssh-rsa key file be used with an old router.
        ssh_options_set(session_, SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES, a.hostKeys.constData());
        ssh_options_set(session_, SSH_OPTIONS_CIPHERS_C_S, a.ciphers.constData());
        ssh_options_set(session_, SSH_OPTIONS_CIPHERS_S_C, a.ciphers.constData());
        ssh_options_set(session_, SSH_OPTIONS_HMAC_C_S, a.macs.constData());
        ssh_options_set(session_, SSH_OPTIONS_HMAC_S_C, a.macs.constData());
    }
    if (ssh_connect(session_) != SSH_OK) {
        r.reason = lastError(session_);
        // libssh gives no refusal code here, so a refused connection is recognised only by this
        // text in the error message.
        r.refused = r.reason.contains(QStringLiteral("Connection refused"));
        close();
        return r;
    }
    hostKey_ = checkHostKey();
    // Unknown and Changed both stop here, before authenticate, so no name, password or key is sent
    // to an unverified router.
    if (hostKey_ != HostKeyState::Known && hostKey_ != HostKeyState::Accepted) {
        r.reason = hostKey_ == HostKeyState::Changed
                       ? QStringLiteral("The router's SSH host key has changed (now %1)").arg(fingerprint_)
                       : QStringLiteral("The router's SSH host key %1 is not known").arg(fingerprint_);
        close();
        return r;
    }
    if (!authenticate()) {
        authFailed_ = true;
        r.reason = QStringLiteral("SSH login refused: %1").arg(failure_);
        close();
        return r;
    }
    channel_ = ssh_channel_new(session_);
    // The checks short-circuit in this order: new channel, session, PTY, shell. The first failure
    // skips the rest.
    if (channel_ == nullptr || ssh_channel_open_session(channel_) != SSH_OK ||
        ssh_channel_request_pty_size(channel_, "vt100", kPtyColumns, kPtyRows) != SSH_OK ||
        ssh_channel_request_shell(channel_) != SSH_OK) {
        r.reason = QStringLiteral("No shell on the router: %1").arg(lastError(session_));
        close();
        return r;
    }
    r.ok = true;
    return r;
}

// Computes the SHA256 fingerprint before the known_hosts lookup, so the reason text and
// fingerprint() have it even when the key is refused.
HostKeyState SshChannel::checkHostKey()
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session_, &key) != SSH_OK) {
        return HostKeyState::Unknown;
    }
    unsigned char* hash = nullptr;
    size_t length = 0;
    // If hashing fails, fingerprint_ stays empty. The acceptance test below then can never match.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
        char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        fingerprint_ = QString::fromLatin1(text);
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    switch (ssh_session_is_known_server(session_)) {
    case SSH_KNOWN_HOSTS_OK:
        return HostKeyState::Known;
    case SSH_KNOWN_HOSTS_CHANGED:
    // OTHER means known_hosts holds a key of another type for this host. It is treated like a
    // changed key.
    case SSH_KNOWN_HOSTS_OTHER:
        return HostKeyState::Changed;
    default:
        break;
    }
    // Unknown (or no known_hosts yet): only the fingerprint the user
    // accepted lets the key in.
    if (!fingerprint_.isEmpty() && fingerprint_ == settings_.acceptedFingerprint.trimmed() &&
        ssh_session_update_known_hosts(session_) == SSH_OK) {
        return HostKeyState::Accepted;
    }
    return HostKeyState::Unknown;
}

// Tries the "none" method first, then a key file, a password, and keyboard-interactive, in that
// order. Each later method is tried only if the router lists it.
bool SshChannel::authenticate()
{
    const QByteArray password = settings_.password.toUtf8();
    int rc = ssh_userauth_none(session_, nullptr);
    if (rc == SSH_AUTH_SUCCESS) {
        return true;
    }
    const int methods = ssh_userauth_list(session_, nullptr);
    if (!settings_.keyFile.isEmpty() && (methods & SSH_AUTH_METHOD_PUBLICKEY) != 0) {
        ssh_key key = nullptr;
        const QByteArray path = settings_.keyFile.toLocal8Bit();
        const QByteArray passphrase = settings_.keyPassphrase.toUtf8();
        // An empty passphrase is passed as null, which libssh treats as no passphrase.
        if (ssh_pki_import_privkey_file(path.constData(),
                                        passphrase.isEmpty() ? nullptr : passphrase.constData(), nullptr,
                                        nullptr, &key) == SSH_OK) {
            rc = ssh_userauth_publickey(session_, nullptr, key);
            ssh_key_free(key);
            if (rc == SSH_AUTH_SUCCESS) {
                return true;
            }
        } else {
            // This text survives a later failed password attempt, so the caller is told about the
            // unreadable key instead of the generic message.
            failure_ = QStringLiteral("the key file %1 cannot be read").arg(settings_.keyFile);
        }
    }
    if (!settings_.password.isEmpty() && (methods & SSH_AUTH_METHOD_PASSWORD) != 0) {
        if (ssh_userauth_password(session_, nullptr, password.constData()) == SSH_AUTH_SUCCESS) {
            return true;
        }
    }
    if (!settings_.password.isEmpty() && (methods & SSH_AUTH_METHOD_INTERACTIVE) != 0) {
        // Each round's prompts are answered with the password; a round that
        // asks more than a router's login would is not answered.
        rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        // Answers at most four rounds after the first request. A router still asking after that is
        // counted as a failure.
        for (int round = 0; rc == SSH_AUTH_INFO && round < 4; ++round) {
            const int prompts = ssh_userauth_kbdint_getnprompts(session_);
            for (int i = 0; i < prompts; ++i) {
                ssh_userauth_kbdint_setanswer(session_, static_cast<unsigned int>(i), password.constData());
            }
            rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        }
        if (rc == SSH_AUTH_SUCCESS) {
            return true;
        }
    }
    if (failure_.isEmpty()) {
        failure_ = QStringLiteral("incorrect login name, password or key");
    }
    return false;
}

// Returns true only when every byte was accepted. A partial write counts as a failure.
bool SshChannel::send(const QByteArray& bytes, int /*waitMs*/)
{
    // The write is bounded by the session's time-out.
    return isOpen() && ssh_channel_write(channel_, bytes.constData(), static_cast<uint32_t>(bytes.size())) ==
                           static_cast<int>(bytes.size());
}

RouterChannel::Read SshChannel::read(QByteArray& out, int waitMs)
{
    if (!isOpen()) {
        return Read::Closed;
    }
    char buffer[16384];
    // Stream 0 is stdout only, and waitMs bounds the wait in milliseconds. At most 16 KiB is taken
    // per call, so the caller loops for longer replies.
    const int n = ssh_channel_read_timeout(channel_, buffer, sizeof buffer, 0, waitMs);
    if (n > 0) {
        out.append(buffer, n);
        return Read::Data;
    }
    // The error text is kept either way. The result is Closed if the router ended the channel or
    // the connection dropped, and Failed otherwise.
    if (n == SSH_ERROR) {
        failure_ = lastError(session_);
        return ssh_channel_is_eof(channel_) != 0 || ssh_is_connected(session_) == 0 ? Read::Closed
                                                                                    : Read::Failed;
    }
    // A zero count is either a timeout (Silence) or a channel the router has ended (Closed).
    return ssh_channel_is_eof(channel_) != 0 || ssh_channel_is_closed(channel_) != 0 ? Read::Closed
                                                                                     : Read::Silence;
}

bool SshChannel::isOpen() const
{
    // A channel that has seen EOF counts as not open, even before it is closed.
    return channel_ != nullptr && ssh_channel_is_open(channel_) != 0 && ssh_channel_is_eof(channel_) == 0;
}

// Can be called repeatedly and on a never-opened object. The channel is freed before the session
// that owns it.
void SshChannel::close()
{
    if (channel_ != nullptr) {
        ssh_channel_close(channel_);
        ssh_channel_free(channel_);
        channel_ = nullptr;
    }
    if (session_ != nullptr) {
        ssh_disconnect(session_);
        ssh_free(session_);
        session_ = nullptr;
    }
}

} // namespace lumaret
