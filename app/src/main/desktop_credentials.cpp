/*
 * Keeps plugin and agent secrets in the desktop keyring behind a blocking read and write
 * interface. The opening function first asks the session bus whether a Secret Service runs or can
 * be started, and only then builds a store with its own thread. Each call queues a lambda to an
 * object living on that thread, the lambda starts a keychain job, and the job's finished signal
 * fills a promise that the caller waits on. Caller and job share that promise, so either may
 * finish first.
 */
#include "main/desktop_credentials.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include <qt6keychain/keychain.h>

namespace ombrix::app {

namespace {

constexpr auto kServiceName = "Ombrix";
constexpr char kSecretService[] = "org.freedesktop.secrets";
// How long a call waits for the store (an unlock prompt may be showing).
constexpr std::chrono::seconds kAnswerTimeout{20};

bool secret_service_reachable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    if (bus.interface()->isServiceRegistered(QString::fromLatin1(kSecretService)).value())
        return true;
    // A keyring the bus starts on first use counts as present.
    auto activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() &&
           activatable.value().contains(QString::fromLatin1(kSecretService));
}

// Builds the keyring's item name: plugin "git" and name "token" give "git/token". Existing items
// are found by this exact form, so changing it would leave stored secrets unreachable.
QString item_key(std::string_view plugin_id, std::string_view name) {
    return QString::fromUtf8(plugin_id.data(), static_cast<qsizetype>(plugin_id.size())) +
           QLatin1Char('/') + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// QtKeychain's jobs answer through the event loop of the thread they live
// on; they live on this store's own thread, so the interface thread only
// waits for the answer and never runs a nested loop.
class KeychainStore final : public marketplace::CredentialStore {
public:
    KeychainStore() {
        thread_.setObjectName(QStringLiteral("credential-store"));
        thread_.start();
        // Lambdas queued to context_ run on the thread it lives on. Until this move that is the
        // constructing thread, so no call may be queued before it.
        context_.moveToThread(&thread_);
    }

    ~KeychainStore() override {
        // The thread's event loop must end and the thread must finish before the members go, since
        // destroying a running QThread aborts the process.
        thread_.quit();
        thread_.wait();
    }

    KeychainStore(const KeychainStore&) = delete;
    KeychainStore& operator=(const KeychainStore&) = delete;

    std::optional<std::string> read(std::string_view plugin_id, std::string_view name) override {
        // Shared between this call and the job: after a timeout the caller returns and drops its
        // copy, and a late answer still has a live promise to fill.
        auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
        auto future = answer->get_future();
        QMetaObject::invokeMethod(
            &context_,
            [answer, key = item_key(plugin_id, name)] {
                auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kServiceName));
                job->setAutoDelete(true);
                // With the fallback off, a keyring failure ends as a job error instead of the
                // library turning to plain-text settings.
                job->setInsecureFallback(false);
                job->setKey(key);
                QObject::connect(job, &QKeychain::Job::finished, [answer](QKeychain::Job* done) {
                    auto* read = static_cast<QKeychain::ReadPasswordJob*>(done);
                    if (done->error() != QKeychain::NoError) {
                        // Each error gives an empty answer, so a caller can't tell a missing item
                        // from a refused or failed unlock.
                        answer->set_value(std::nullopt);
                        return;
                    }
                    answer->set_value(read->textData().toStdString());
                });
                job->start();
            },
            Qt::QueuedConnection);
        if (future.wait_for(kAnswerTimeout) != std::future_status::ready) return std::nullopt;
        return future.get();
    }

    core::VoidResult write(std::string_view plugin_id, std::string_view name,
                           std::string_view value) override {
        // The optional means the reverse of the one in read: here it holds the error text, and
        // empty means the value was stored.
        auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
        auto future = answer->get_future();
        QMetaObject::invokeMethod(
            &context_,
            [answer, key = item_key(plugin_id, name),
             text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))] {
                auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kServiceName));
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                job->setKey(key);
                job->setTextData(text);
                QObject::connect(job, &QKeychain::Job::finished, [answer](QKeychain::Job* done) {
                    if (done->error() == QKeychain::NoError) {
                        answer->set_value(std::nullopt);
                    } else {
                        answer->set_value(done->errorString().toStdString());
                    }
                });
                job->start();
            },
            Qt::QueuedConnection);
        // A timeout doesn't cancel the job: the write is reported as failed, yet the keyring may
        // still store the value once it is unlocked.
        if (future.wait_for(kAnswerTimeout) != std::future_status::ready)
            return core::fail("凭据存储没有响应 (the credential store did not answer)");
        if (auto failure = future.get()) return core::fail(*failure);
        return {};
    }

private:
    QThread thread_;
    QObject context_;
};

}  // namespace

std::shared_ptr<marketplace::CredentialStore> open_desktop_credential_store() {
    if (!secret_service_reachable()) return nullptr;
    return std::make_shared<KeychainStore>();
}

}  // namespace ombrix::app
