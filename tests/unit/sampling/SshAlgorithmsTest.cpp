// SPDX-License-Identifier: GPL-3.0-or-later
// "SSH old algorithms" widens what is offered and never narrows it: libssh's
// own lists come first and whole, the old ones after them.

#include "sampling/SshChannel.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

using namespace lumaret;

TEST(SshAlgorithms, OldOnesComeAfterTheDefaultsAndOnlyWhenAsked)
{
    const SshAlgorithms modern = sshAlgorithms(false);
    const SshAlgorithms old = sshAlgorithms(true);
    struct Case {
        const char* name;
        QByteArray modern, old, legacy;
    };
    const Case cases[] = {
        {"key exchange", modern.kex, old.kex, "diffie-hellman-group1-sha1"},
        {"host keys", modern.hostKeys, old.hostKeys, "ssh-rsa"},
        {"ciphers", modern.ciphers, old.ciphers, "aes128-cbc"},
        {"MACs", modern.macs, old.macs, "hmac-sha1"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.old.startsWith(c.modern + ',')) << c.name;
        EXPECT_TRUE(c.old.split(',').contains(c.legacy)) << c.name;
        EXPECT_FALSE(c.modern.split(',').contains(c.legacy)) << c.name;
    }
}
