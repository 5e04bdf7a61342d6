#include "platform/UserFiles.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

template<typename T>
T runSync(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    auto runner = body();
    if (!QTest::qWaitFor([&] { return result.has_value() || failure; }, 5000))
        qFatal("the operation did not finish");
    if (failure)
        std::rethrow_exception(failure);
    return *result;
}

} // namespace

class TestUserFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userFolderIsBelowTheDocumentsFolderAndNotCreated()
    {
        const QString docs = qEnvironmentVariable("QV_DOCUMENTS_DIR");
        QVERIFY(!docs.isEmpty());
        const QString folder = runSync(getCurrentFolder());
        QCOMPARE(folder, docs + QStringLiteral("/qvsettingtool"));
        QCOMPARE(currentFolderPath(), folder);
        QVERIFY(!QDir(folder).exists());
    }

    void readFileGivesTheWholeTextOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preset.txt"));
        QCOMPARE(runSync(ReadFile(path)), QString());

        const QString text = QStringLiteral("qv-kiro\nUp : a\n日本語 : テスト\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        QCOMPARE(runSync(ReadFile(path)), text);
    }

    void unreadableFileReachesTheCaller()
    {
        QTemporaryDir dir;
        // A folder exists at the path but cannot be read as a file.
        QVERIFY_THROWS_EXCEPTION(FileReadError, runSync(ReadFile(dir.path())));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_userfiles.moc"
