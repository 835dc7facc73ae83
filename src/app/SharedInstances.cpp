#include "app/SharedInstances.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/KeySession.h"
#include "base/UniformRandom.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/audio/AudioSinkOutput.h"
#include "platform/store/SettingsStore.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "sound/SoundEngine.h"
#include "update/UpdateChecker.h"

namespace SharedInstances {

SoundEngine& soundEngine() {
    static SoundEngine engine(std::make_unique<AudioSinkOutput>(), SystemUniformRandom::instance(),
                              SoundEngine::Preparation::onItsOwnThread);
    return engine;
}

HotKeyManager& hotKeyManager() {
    // Owned by the application object, so it goes away with the event loop it lives on.
    static QPointer<HotKeyManager> instance;
    if (!instance) {
        instance = new HotKeyManager(SettingsStore::standard(), KeySession::makeHotKeyRegistrar(),
                                     keyboardLayout(), QCoreApplication::instance());
    }
    return *instance;
}

KeyboardLayout& keyboardLayout() {
    static X11KeyboardLayout layout;
    return layout;
}

UpdateChecker& updateChecker() {
    static UpdateChecker* instance = [] {
        auto* checker =
            new UpdateChecker(UpdateChecker::Options::standard(), SettingsStore::standard());
        // Owned by the application, so it goes before Qt's own teardown.
        checker->setParent(QCoreApplication::instance());
        return checker;
    }();
    return *instance;
}

}  // namespace SharedInstances
