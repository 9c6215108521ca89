#pragma once
// The flat test level as the bike benches ride it, from the run folder: the game's
// paths with the bikes' archive, the texture manager, the physics engine and the
// message server started, the level's collision and path loaded and its bike track
// installed. All of it is undone when the rig goes; the biker manager is cleared
// before that.
//
//     bench::FlatLevelRig level("bench_x");
//     if (!level.loaded)
//         return 1;
//     ... level.path ...
#include "bench/NullDevice.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "ingame/LevelBikeTrack.h"
#include "physics/PhysicsEngine.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/TextureManager.h"

#include <cstdio>

namespace bench {

class FlatLevelRig {
public:
    // `bench` names the bench in the line that says the level is missing.
    explicit FlatLevelRig(const char* bench) {
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<CLP>", "data\\common\\flatlevel");
        SetModelPaths();
        RwInstallFileSystem();
        files->AddDataFile(kBikeArchive, false);
        TextureManager::Instance()->Init();
        PhysicsEngine::Instance()->Init();
        MessageServer::Instance()->Init();
        Track* track = Track::Instance();
        track->SetTrackPath(&path);
        track->Create("<CLP>\\objects\\level_collision.bsp");
        track->CreateCollision();
        loaded = track->GetStaticBody() && path.Init("<CLP>\\objects\\");
        if (!loaded) {
            std::fprintf(stderr, "%s: the flat level is missing (run from the run folder)\n", bench);
            return;
        }
        BikeTrack::Install(&bikeTrack);
    }
    ~FlatLevelRig() {
        BikeTrack::Install(nullptr);
        Track* track = Track::Instance();
        track->Destroy();
        track->SetTrackPath(nullptr);
        MessageServer::Instance()->Shutdown();
        PhysicsEngine::Instance()->Shutdown();
        TextureManager::Instance()->Clear();
        FileSystem::Instance()->RemoveDataFile(kBikeArchive);
        RwUninstallFileSystem();
    }
    FlatLevelRig(const FlatLevelRig&) = delete;
    FlatLevelRig& operator=(const FlatLevelRig&) = delete;

    bool loaded = false;
    TrackPath path;
    LevelBikeTrack bikeTrack{&path};

private:
    static constexpr const char* kBikeArchive = "<PP>\\bikes\\bikes.dat";
};

} // namespace bench
