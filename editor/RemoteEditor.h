#pragma once
// The settings of editing the game from another machine ("Remote Editor" in cast
// "misc", registered by each game state): a host address, a message and the "override
// camera" switch. Nothing reads them and nothing connects anywhere; a remote link, if
// one ever comes, binds the loopback address only.
//
// Serialize: section "RemoteEditor" typed by the instance name, inside it "General"
// with an empty type, a "message" text that is always written empty and whose read
// value is dropped, and the bool "override camera". The host address is not described.
#include "core/Object.h"
#include "core/Singleton.h"

#include <string>

class RemoteEditor : public Singleton<RemoteEditor>, public Object {
public:
    static constexpr const char* kDefaultHost = "127.0.0.1";

    const char* GetClassName() const override { return "RemoteEditor"; }
    void Serialize(Serializer& serializer, const char* name) override;

    const std::string& HostAddress() const { return hostAddress; }
    bool OverridesCamera() const { return overrideCamera; }

private:
    friend class Singleton<RemoteEditor>;
    RemoteEditor() = default;

    std::string hostAddress = kDefaultHost;
    bool overrideCamera = false;
};

// Installs the instance as the one the game states below the editor reach
// (core/RemoteEditorSettings.h).
void InstallRemoteEditorSettings();
