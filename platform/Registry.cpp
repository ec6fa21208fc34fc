#include "platform/Registry.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "platform/Cp1252.h"
#include "platform/Environment.h"
#include "platform/HeldFolder.h"
#include "platform/QtPath.h"

namespace platform {
namespace {

// QSettings keeps no empty group, yet a registry key exists once created; a created key holds
// this value until its first real value is written.
const QString EmptyKeyMarker = QStringLiteral(".");

std::vector<RegistryWrite>*& writeRecorder() {
    static std::vector<RegistryWrite>* recorder = nullptr;
    return recorder;
}

// Inside the user's folder of settings.
const NativePath SettingsFile = "Melvarin/registry.ini";

QString fromAnsi(const std::string& text) {
    return QString::fromStdString(ansiToUtf8(text));
}

// "\Software\Melvarin\Settings\" as the group "Software/Melvarin/Settings".
QString groupOf(const std::string& key) {
    return fromAnsi(key).split(u'\\', Qt::SkipEmptyParts).join(u'/');
}

}  // namespace

struct TRegistry::Impl {
    const NativePath configFolder = platform::configFolder();
    // A folder whose name Qt cannot spell is reached through a name of its own while it is held,
    // so that the file lands in it and not in a folder of look-alike letters beside it.
    const std::unique_ptr<HeldFolder> heldFolder =
        qtPathKeepsBytes(configFolder) ? nullptr : std::make_unique<HeldFolder>(configFolder);
    QSettings settings{
        qtPath((heldFolder ? heldFolder->reachablePath() : configFolder) + SettingsFile),
        QSettings::IniFormat};
    std::string currentKey;
    QString currentGroup;
    bool keyOpen = false;

    bool groupExists(const QString& group) {
        if (group.isEmpty()) return true;
        settings.beginGroup(group);
        const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
        settings.endGroup();
        return exists;
    }

    QString valuePath(const QString& name) const {
        return currentGroup.isEmpty() ? name : currentGroup + u'/' + name;
    }

    // "" when the key has no such value.
    QString read(const std::string& name) const {
        if (!keyOpen) throw std::runtime_error("No registry key is open");
        const QVariant value = settings.value(valuePath(fromAnsi(name)));
        if (!value.isValid()) return {};
        if (value.typeId() != QMetaType::QString) {
            throw std::runtime_error("Invalid data type for '" + name + "'");
        }
        return value.toString();
    }

    // recorded is the value as the caller gave it, for the tests' recorder.
    void write(const std::string& name, const QString& value, const std::string& recorded) {
        if (!keyOpen) throw std::runtime_error("No registry key is open");
        settings.setValue(valuePath(fromAnsi(name)), value);
        settings.remove(valuePath(EmptyKeyMarker));
        syncOrRaise();
        if (writeRecorder() != nullptr) writeRecorder()->push_back({currentKey, name, recorded});
    }

    void syncOrRaise() {
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            throw std::runtime_error("Failed to write the settings file " +
                                     pathText(configFolder + SettingsFile));
        }
    }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}

TRegistry::~TRegistry() {
    CloseKey();
}

bool TRegistry::KeyExists(const std::string& key) const {
    return impl_->groupExists(groupOf(key));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const QString group = groupOf(key);
    if (!impl_->groupExists(group)) {
        if (!canCreate) return false;
        impl_->currentGroup = group;
        impl_->settings.setValue(impl_->valuePath(EmptyKeyMarker), QString());
        impl_->syncOrRaise();
    }
    impl_->currentKey = key;
    impl_->currentGroup = group;
    impl_->keyOpen = true;
    return true;
}

std::string TRegistry::ReadString(const std::string& name) const {
    return utf8ToAnsi(impl_->read(name).toStdString());
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    impl_->write(name, fromAnsi(value), value);
}

NativePath TRegistry::ReadPath(const std::string& name) const {
    return nativePathOf(impl_->read(name));
}

void TRegistry::WritePath(const std::string& name, const NativePath& path) {
    if (qtPathKeepsBytes(path)) impl_->write(name, qtPath(path), path);
}

void TRegistry::CloseKey() {
    impl_->currentKey.clear();
    impl_->currentGroup.clear();
    impl_->keyOpen = false;
}

void setRegistryWriteRecorderForTesting(std::vector<RegistryWrite>* recorder) {
    writeRecorder() = recorder;
}

}  // namespace platform
