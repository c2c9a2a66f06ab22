// The crypto filter box: key derivation and RC4 against independently made
// vectors, round trips, signatures and the user's key files.
#include "isolatedhome.h"
#include "restricted.h"
#include "settings/clscryptofilterbox.h"
#include "settings/rc4.h"
#include "settings/userkeystore.h"
#include "text/cp1252.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

QString fromHex(const char *hex)
{
    return cp1252::decode(QByteArray::fromHex(hex));
}

} // namespace

class TestCryptoFilterBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rc4KnownAnswers_data();
    void rc4KnownAnswers();
    void encryptKnownAnswers_data();
    void encryptKnownAnswers();
    void roundTrips_data();
    void roundTrips();
    void otherPassphraseGivesOtherCharacters();
    void emptyInEmptyOut();
    void decryptClearsAndEncryptKeepsOutBuffer();
    void everyByteValueDecrypts();
    void signThenValidate();
    void signatureSurvivesCopying();
    void keyFilesAndFolderArePrivate();
    void keyFilesPrivateWhateverTheUmask();
    void existingKeysAreKept();
    void brokenKeyFileFailsQuietly();
    void unusableKeyFolderFailsQuietly();

private:
    // Tests about the key files start from an empty $XDG_DATA_HOME; the
    // others share one, so that key pairs are not made over and over.
    void freshDataHome();
    QString keyFolder() const { return m_dir->filePath(".local/share/kortvik/keys"); }

    std::unique_ptr<IsolatedHome> m_dir;
};

void TestCryptoFilterBox::initTestCase()
{
    freshDataHome();
}

void TestCryptoFilterBox::cleanupTestCase()
{
    m_dir.reset();
}

void TestCryptoFilterBox::freshDataHome()
{
    // The old home puts its folders back before the new one is made.
    m_dir.reset();
    m_dir = std::make_unique<IsolatedHome>();
    QVERIFY(m_dir->isValid());
}

void TestCryptoFilterBox::rc4KnownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    // Published RC4 vectors (the cipher's original test set and RFC 6229,
    // 40-bit key, first 16 bytes of key stream).
    QTest::newRow("Key/Plaintext") << QByteArray("Key") << QByteArray("Plaintext")
                                   << QByteArray::fromHex("bbf316e8d940af0ad3");
    QTest::newRow("Wiki/pedia") << QByteArray("Wiki") << QByteArray("pedia")
                                << QByteArray::fromHex("1021bf0420");
    QTest::newRow("Secret/Attack at dawn") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                           << QByteArray::fromHex("45a01f645fc35b383552544b9bf5");
    QTest::newRow("RFC 6229 40-bit") << QByteArray::fromHex("0102030405") << QByteArray(16, '\0')
                                     << QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8");
}

void TestCryptoFilterBox::rc4KnownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QByteArray data = plain;
    rc4::apply(key, data.data(), data.size());
    QCOMPARE(data.toHex(), cipher.toHex());
    rc4::apply(key, data.data(), data.size());
    QCOMPARE(data, plain);
}

void TestCryptoFilterBox::encryptKnownAnswers_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QByteArray>("cipherHex");

    // Made on the build machine with OpenSSL 3.0 alone, independently of this code:
    //   printf kvmtr | openssl dgst -md5 -binary | xxd -p
    //     -> 15002a56d5300aae6a3611040f162df6, key = 15002a56d5 + 11 zero bytes
    //   printf '%s' "$plain" | iconv -f UTF-8 -t CP1252 |
    //     openssl enc -rc4 -K 15002a56d50000000000000000000000 -nosalt
    //       -provider legacy -provider default | xxd -p          (one line)
    // and likewise for the passphrases "hemli" (MD5 3549f710cc...), "Åäö" in
    // cp1252 (MD5 39eb50b15c...) and "" (MD5 d41d8cd98f...).
    QTest::newRow("kvmtr abcde") << "kvmtr" << "abcde" << QByteArray("21d65b42a4");
    QTest::newRow("kvmtr hemli") << "kvmtr" << "hemli" << QByteArray("28d1554aa8");
    QTest::newRow("kvmtr cp1252 letters") << "kvmtr" << QString::fromUtf8("Åsa12")
                                          << QByteArray("85c75917f3");
    QTest::newRow("kvmtr long text")
        << "kvmtr" << QString::fromUtf8("Lösenordet är längre än fem tecken.")
        << QByteArray("0c424b43affc12a67db16623ce3bab9c85ec6debd25e578748827f079c40b83404bc62");
    QTest::newRow("hemli abcde") << "hemli" << "abcde" << QByteArray("54985bcb67");
    QTest::newRow("cp1252 passphrase") << QString::fromUtf8("Åäö") << "abcde"
                                       << QByteArray("102f85ad12");
    QTest::newRow("empty passphrase") << "" << "abcde" << QByteArray("63f7194669");
}

void TestCryptoFilterBox::encryptKnownAnswers()
{
    QFETCH(QString, passphrase);
    QFETCH(QString, plain);
    QFETCH(QByteArray, cipherHex);

    clsCryptoFilterBox box;
    box.setPassword(passphrase);
    box.setInBuffer(plain);
    box.Encrypt();
    QCOMPARE(box.Status(), 1);
    QCOMPARE(cp1252::encode(box.OutBuffer()).toHex(), cipherHex);
    QCOMPARE(box.OutBuffer().size(), plain.size());

    // A stored value made elsewhere decrypts with the same passphrase.
    clsCryptoFilterBox restore;
    restore.setPassword(passphrase);
    restore.setInBuffer(fromHex(cipherHex.constData()));
    restore.Decrypt();
    QCOMPARE(restore.Status(), 1);
    QCOMPARE(restore.OutBuffer(), plain);
}

void TestCryptoFilterBox::roundTrips_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("five letters") << "abcde";
    QTest::newRow("guest") << "bvolk";
    QTest::newRow("one character") << "x";
    QTest::newRow("blanks") << "  a  ";
    QTest::newRow("controls") << QString::fromLatin1("\0\r\n\t\"", 5);
    QTest::newRow("cp1252 high") << QString::fromUtf8("€ŠœŸÿ");
    QTest::newRow("long") << QString(1000, u'q');
}

void TestCryptoFilterBox::roundTrips()
{
    QFETCH(QString, plain);
    clsCryptoFilterBox box;
    box.setPassword("kvmtr");
    box.setInBuffer(plain);
    box.Encrypt();
    const QString cipher = box.OutBuffer();
    QCOMPARE(cipher.size(), plain.size());
    QVERIFY(cipher != plain);

    box.setInBuffer(cipher);
    box.Decrypt();
    QCOMPARE(box.OutBuffer(), plain);
}

void TestCryptoFilterBox::otherPassphraseGivesOtherCharacters()
{
    clsCryptoFilterBox box;
    box.setPassword("kvmtr");
    box.setInBuffer("abcde");
    box.Encrypt();
    const QString cipher = box.OutBuffer();

    for (const QString &other : {QStringLiteral("kvmts"), QStringLiteral("KVMTR"), QStringLiteral("")}) {
        box.setPassword(other);
        box.setInBuffer(cipher);
        box.Decrypt();
        QCOMPARE(box.Status(), 1);
        QCOMPARE(box.OutBuffer().size(), 5);
        QVERIFY2(box.OutBuffer() != QStringLiteral("abcde"), qPrintable(other));
    }
}

void TestCryptoFilterBox::emptyInEmptyOut()
{
    clsCryptoFilterBox box;
    box.setPassword("kvmtr");
    box.setInBuffer("");
    box.Encrypt();
    QCOMPARE(box.OutBuffer(), QString());
    QCOMPARE(box.Status(), 1);
    box.Decrypt();
    QCOMPARE(box.OutBuffer(), QString());
    QCOMPARE(box.Status(), 1);
}

void TestCryptoFilterBox::decryptClearsAndEncryptKeepsOutBuffer()
{
    clsCryptoFilterBox box;
    QCOMPARE(box.Status(), 0);
    QCOMPARE(box.OutBuffer(), QString());
    box.setPassword("kvmtr");
    box.setInBuffer("abcde");
    box.Encrypt();
    QCOMPARE(cp1252::encode(box.OutBuffer()).toHex(), QByteArray("21d65b42a4"));
    // A later empty input replaces the output: Encrypt succeeded.
    box.setInBuffer("");
    box.Decrypt();
    QCOMPARE(box.OutBuffer(), QString());
    // Properties are independent of each other.
    QCOMPARE(box.InBuffer(), QString());
    QCOMPARE(box.Password(), QStringLiteral("kvmtr"));
}

void TestCryptoFilterBox::everyByteValueDecrypts()
{
    // Decrypt runs the cipher over 2n bytes; the first n must be exactly the
    // plain text for any cipher byte, including 0, CR, LF, blank and quote.
    clsCryptoFilterBox box;
    box.setPassword("kvmtr");
    for (int b = 0; b < 256; ++b) {
        const QString cipher = QString(5, cp1252::character(static_cast<unsigned char>(b)));
        box.setInBuffer(cipher);
        box.Decrypt();
        const QString plain = box.OutBuffer();
        QCOMPARE(plain.size(), 5);
        box.setInBuffer(plain);
        box.Encrypt();
        QVERIFY2(box.OutBuffer() == cipher, qPrintable(QString::number(b)));
    }
}

void TestCryptoFilterBox::signThenValidate()
{
    clsCryptoFilterBox box;
    box.setInBuffer("abcde");
    box.setPassword("kvmtr");
    box.Sign();
    QCOMPARE(box.Status(), 1);
    const QString signature = box.Signature();
    QCOMPARE(signature.size(), userKeyStore::kKeyBits / 8);

    box.Validate();
    QCOMPARE(box.Status(), 2);

    box.setInBuffer("abcdf");
    box.Validate();
    QCOMPARE(box.Status(), 1);

    box.setInBuffer("abcde");
    QString changed = signature;
    changed[10] = QChar(changed.at(10) == u'a' ? u'b' : u'a');
    box.setSignature(changed);
    box.Validate();
    QCOMPARE(box.Status(), 1);

    box.setSignature(signature.left(signature.size() - 1));
    box.Validate();
    QCOMPARE(box.Status(), 1);

    box.setSignature(QString());
    box.Validate();
    QCOMPARE(box.Status(), 1);

    box.setSignature(signature);
    box.Validate();
    QCOMPARE(box.Status(), 2);

    // Sign does not touch the cipher properties.
    QCOMPARE(box.OutBuffer(), QString());
}

void TestCryptoFilterBox::signatureSurvivesCopying()
{
    // Another box of the same user validates it: the key pair is the user's.
    clsCryptoFilterBox signer;
    signer.setInBuffer(QString::fromUtf8("Åsa är här"));
    signer.Sign();
    clsCryptoFilterBox checker;
    checker.setInBuffer(signer.InBuffer());
    checker.setSignature(signer.Signature());
    checker.Validate();
    QCOMPARE(checker.Status(), 2);
}

void TestCryptoFilterBox::keyFilesAndFolderArePrivate()
{
    freshDataHome();
    QVERIFY(!QFile::exists(keyFolder()));
    clsCryptoFilterBox box;
    QCOMPARE(restricted::modeOf(keyFolder()), 0700);
    QCOMPARE(restricted::modeOf(keyFolder() + "/signature.pem"), 0600);
    QCOMPARE(restricted::modeOf(keyFolder() + "/exchange.pem"), 0600);
    QCOMPARE(QDir(keyFolder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"exchange.pem", "signature.pem"}));
    QFile pem(keyFolder() + "/signature.pem");
    QVERIFY(pem.open(QIODevice::ReadOnly));
    QVERIFY(pem.readAll().startsWith("-----BEGIN PRIVATE KEY-----"));
}

void TestCryptoFilterBox::keyFilesPrivateWhateverTheUmask()
{
    freshDataHome();
    const mode_t old = ::umask(0);
    bool prepared = false;
    {
        clsCryptoFilterBox box;
        prepared = box.prepareKeyContainer();
    }
    ::umask(old);
    QVERIFY(prepared);
    QCOMPARE(restricted::modeOf(keyFolder()), 0700);
    QCOMPARE(restricted::modeOf(keyFolder() + "/signature.pem"), 0600);
    QCOMPARE(restricted::modeOf(keyFolder() + "/exchange.pem"), 0600);

    // A folder left open by hand is closed again.
    QVERIFY(QFile::setPermissions(keyFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadOther | QFile::ExeOther));
    clsCryptoFilterBox again;
    QCOMPARE(restricted::modeOf(keyFolder()), 0700);
}

void TestCryptoFilterBox::existingKeysAreKept()
{
    freshDataHome();
    clsCryptoFilterBox first;
    QFile pem(keyFolder() + "/signature.pem");
    QVERIFY(pem.open(QIODevice::ReadOnly));
    const QByteArray before = pem.readAll();
    pem.close();

    first.setInBuffer("text");
    first.Sign();
    clsCryptoFilterBox second;
    QVERIFY(second.prepareKeyContainer());
    QVERIFY(pem.open(QIODevice::ReadOnly));
    QCOMPARE(pem.readAll(), before);
    second.setInBuffer("text");
    second.setSignature(first.Signature());
    second.Validate();
    QCOMPARE(second.Status(), 2);
}

void TestCryptoFilterBox::brokenKeyFileFailsQuietly()
{
    freshDataHome();
    QVERIFY(QDir().mkpath(keyFolder()));
    QFile broken(keyFolder() + "/signature.pem");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    broken.close();

    clsCryptoFilterBox box;
    QVERIFY(!box.prepareKeyContainer());
    box.setInBuffer("abcde");
    box.setSignature("old");
    box.Sign();
    QCOMPARE(box.Status(), 1);
    QCOMPARE(box.Signature(), QString());
    box.setSignature("anything");
    box.Validate();
    QCOMPARE(box.Status(), 1);
    // The user's file is not replaced by a new key.
    QVERIFY(broken.open(QIODevice::ReadOnly));
    QVERIFY(broken.readAll().contains("not a key"));

    // The stored password still works: it needs no key pair.
    box.setPassword("kvmtr");
    box.Encrypt();
    QCOMPARE(cp1252::encode(box.OutBuffer()).toHex(), QByteArray("21d65b42a4"));
}

void TestCryptoFilterBox::unusableKeyFolderFailsQuietly()
{
    freshDataHome();
    // $XDG_DATA_HOME/kortvik is a plain file, so no key folder can exist.
    QVERIFY(QDir().mkpath(m_dir->filePath(".local/share")));
    QFile blocker(m_dir->filePath(".local/share/kortvik"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    clsCryptoFilterBox box;
    QVERIFY(!box.prepareKeyContainer());
    box.setInBuffer("abcde");
    box.Sign();
    QCOMPARE(box.Status(), 1);
    QCOMPARE(box.Signature(), QString());
    box.Validate();
    QCOMPARE(box.Status(), 1);
    box.setPassword("kvmtr");
    box.Encrypt();
    box.setInBuffer(box.OutBuffer());
    box.Decrypt();
    QCOMPARE(box.OutBuffer(), QStringLiteral("abcde"));
}

QTEST_GUILESS_MAIN(TestCryptoFilterBox)
#include "tst_cryptofilterbox.moc"
