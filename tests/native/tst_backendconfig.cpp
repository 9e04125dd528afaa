#include "backendconfig.h"
#include "logcapture.h"
#include "networkaccess.h"
#include "testserver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

// One build for every office: the origin and the CA file named in the
// environment, checked, and used by the real login document against the
// reference server, over plain HTTP and over HTTPS with a private CA.
class TestBackendConfig : public QObject
{
    Q_OBJECT

private:
    // The login of the real session document through the application's
    // network factory: "succeeded" or the kind of failure it reported.
    static QString login(const QString &user, const QString &password)
    {
        NetworkAccessManagerFactory factory;
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(VENDRIX_SOURCE_DIR "/src/Session.qml")));
        std::unique_ptr<QObject> session(component.create());
        if (!session)
            return QStringLiteral("not created: ") + component.errorString();
        QSignalSpy succeeded(session.get(), SIGNAL(succeeded()));
        QSignalSpy failed(session.get(), SIGNAL(failed(QString)));
        QMetaObject::invokeMethod(session.get(), "login", Q_ARG(QVariant, user), Q_ARG(QVariant, password));
        if (!QTest::qWaitFor([&] { return succeeded.count() + failed.count() > 0; }, 15000))
            return QStringLiteral("no answer");
        return succeeded.count() > 0 ? QStringLiteral("succeeded") : failed.first().first().toString();
    }

    static void setEnvironment(const QByteArray &origin, const QByteArray &caFile)
    {
        qputenv(BackendConfig::OriginVariable, origin);
        qputenv(BackendConfig::CaFileVariable, caFile);
    }

    static QStringList tlsArguments()
    {
        return {QStringLiteral("--tls-cert"), QStringLiteral(PRIVATE_CA_SERVER_CERT), QStringLiteral("--tls-key"),
            QStringLiteral(PRIVATE_CA_SERVER_KEY)};
    }

private Q_SLOTS:
    void cleanup()
    {
        NetworkAccessManagerFactory::setOriginRedirect({});
        qunsetenv(BackendConfig::OriginVariable);
        qunsetenv(BackendConfig::CaFileVariable);
    }

    void originIsCheckedForSchemeAndHost_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("origin"); // the origin used, or "" when refused
        QTest::addColumn<QString>("reason"); // part of the message when refused

        QTest::newRow("https") << "https://vendrix.example.com"
                               << "https://vendrix.example.com"
                               << "";
        QTest::newRow("https, port, slash, blanks") << " https://Vendrix.Example.com:8443/\n"
                                                    << "https://vendrix.example.com:8443"
                                                    << "";
        QTest::newRow("http, loopback") << "http://127.0.0.1:8470"
                                        << "http://127.0.0.1:8470"
                                        << "";
        QTest::newRow("http, loopback net") << "http://127.3.2.1"
                                            << "http://127.3.2.1"
                                            << "";
        QTest::newRow("http, localhost") << "http://localhost:8470"
                                         << "http://localhost:8470"
                                         << "";
        QTest::newRow("http, ::1") << "http://[::1]:8470"
                                   << "http://[::1]:8470"
                                   << "";

        QTest::newRow("http, office host") << "http://vendrix.example.com"
                                           << ""
                                           << "plain http";
        QTest::newRow("http, private address") << "http://192.168.1.5:8470"
                                               << ""
                                               << "plain http";
        QTest::newRow("http, host named like loopback") << "http://127.0.0.1.example.com"
                                                        << ""
                                                        << "plain http";
        QTest::newRow("no scheme") << "vendrix.example.com"
                                   << ""
                                   << "https://";
        QTest::newRow("no scheme, port") << "vendrix.example.com:8443"
                                         << ""
                                         << "https://";
        QTest::newRow("other scheme") << "ftp://vendrix.example.com"
                                      << ""
                                      << "https://";
        QTest::newRow("no host") << "https://"
                                 << ""
                                 << "no host";
        QTest::newRow("path") << "https://vendrix.example.com/api"
                              << ""
                              << "path";
        QTest::newRow("query") << "https://vendrix.example.com?x=1"
                               << ""
                               << "query";
        QTest::newRow("blank") << "  "
                               << ""
                               << "empty";
    }
    void originIsCheckedForSchemeAndHost()
    {
        QFETCH(QString, value);
        QFETCH(QString, origin);
        QFETCH(QString, reason);
        const BackendConfig::OriginCheck check = BackendConfig::checkOrigin(value);
        if (origin.isEmpty()) {
            QVERIFY2(!check.origin.isValid(), qPrintable(check.origin.toString()));
            QVERIFY2(check.error.contains(QLatin1String("VENDRIX_API_URL")), qPrintable(check.error));
            QVERIFY2(check.error.contains(reason), qPrintable(check.error));
        } else {
            QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
            QCOMPARE(check.origin.toString(), origin);
        }
    }

    void messageNeverShowsAPassword()
    {
        const BackendConfig::OriginCheck check = BackendConfig::checkOrigin(QStringLiteral("https://anna:geheim@host"));
        QVERIFY(!check.origin.isValid());
        QVERIFY2(check.error.contains(QLatin1String("user name")), qPrintable(check.error));
        QVERIFY2(!check.error.contains(QLatin1String("geheim")), qPrintable(check.error));
    }

    void refusedValuesChangeNothing()
    {
        QTemporaryDir dir;
        QFile notACertificate(dir.filePath(QStringLiteral("ca.pem")));
        QVERIFY(notACertificate.open(QIODevice::WriteOnly));
        notACertificate.write("not a certificate\n");
        notACertificate.close();
        const auto before = QSslConfiguration::defaultConfiguration().caCertificates();

        setEnvironment("http://vendrix.example.com", "");
        QVERIFY(BackendConfig::applyEnvironment().contains(QLatin1String("plain http")));
        setEnvironment("https://vendrix.example.com", QFile::encodeName(dir.filePath(QStringLiteral("missing.pem"))));
        QVERIFY(BackendConfig::applyEnvironment().contains(QLatin1String("cannot be read")));
        setEnvironment("https://vendrix.example.com", QFile::encodeName(notACertificate.fileName()));
        QVERIFY(BackendConfig::applyEnvironment().contains(QLatin1String("no certificate")));

        QVERIFY(!NetworkAccessManagerFactory::originRedirect().isActive());
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
    }

    void loginGoesToTheOriginNamed()
    {
        TestServer server;
        QVERIFY(server.start());
        setEnvironment(server.origin().toUtf8(), "");
        QCOMPARE(BackendConfig::applyEnvironment(), QString());
        QCOMPARE(login(QStringLiteral("demo"), QStringLiteral("vendrix-demo")), QStringLiteral("succeeded"));
        const QVariantList records = server.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toMap().value(QStringLiteral("path")).toString(), QStringLiteral("/tokens"));
    }

    // Runs first of the two TLS cases: the default TLS configuration of the
    // process is still the system's alone.
    void privateCaServerIsRefusedWithoutItsCa()
    {
        TestServer server;
        QVERIFY(server.start(tlsArguments()));
        setEnvironment(QStringLiteral("https://127.0.0.1:%1").arg(server.port()).toUtf8(), "");
        QCOMPARE(BackendConfig::applyEnvironment(), QString());
        LogCapture log;
        log.start();
        const QString outcome = login(QStringLiteral("demo"), QStringLiteral("vendrix-demo"));
        log.stop();
        // the login banner's connection problem, with the reason in the log
        QCOMPARE(outcome, QStringLiteral("connection"));
        const QString expected = QStringLiteral("TLS connection to 127.0.0.1:%1 refused: ").arg(server.port());
        QVERIFY2(log.messages().filter(expected).size() == 1, qPrintable(log.messages().join(QLatin1Char('\n'))));
        QVERIFY(server.records().isEmpty());
    }

    void privateCaServerIsAcceptedWithItsCaFile()
    {
        TestServer server;
        QVERIFY(server.start(tlsArguments()));
        setEnvironment(QStringLiteral("https://127.0.0.1:%1").arg(server.port()).toUtf8(), PRIVATE_CA_CERT);
        QCOMPARE(BackendConfig::applyEnvironment(), QString());
        QCOMPARE(login(QStringLiteral("demo"), QStringLiteral("vendrix-demo")), QStringLiteral("succeeded"));

        // the system's CAs are trusted as before, beside the private one
        const auto trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        const auto system = QSslConfiguration::systemCaCertificates();
        for (const QSslCertificate &certificate : system)
            QVERIFY(trusted.contains(certificate));
        QCOMPARE(trusted.size(), system.size() + 1);
    }
};

QTEST_GUILESS_MAIN(TestBackendConfig)
#include "tst_backendconfig.moc"
