// The ad objects' downloads on the scripted client: every step of the state table for
// each answer, the shortest download, shared ad names, the picture writer's thread, and
// the file's safety in the test's folder: our own names only, decoded and bounded
// pictures, the safe save, and removal of only what was written.
#include "tests/ads/AdTestFixture.h"
#include "tests/kit/adclient/AdTestSupport.h"

#include "core/FileSystem.h"
#include "kit/os/disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <unistd.h>

namespace {

using namespace adstest;
using Object = ads::BannerServerObject;
namespace fs = std::filesystem;

constexpr const char* kAd = "Banner1";
// One frame for each step in turn: RequestTarget, WaitTarget, RequestMedia, WaitMedia,
// RequestMediaData, WaitMediaData and WriteMedia. It holds only when each wait finds its answer at
// the first poll, so an ad scripted with pending polls needs more frames.
constexpr int kFramesOfAFullDownload = 7;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The ad that passes every step: found under kAd, with no failing result or pending poll set, and
// a 16 by 8 BMP as its data. Tests spoil a field of the copy they get, so what they see comes from
// that change.
fake::Ad GoodAd(const std::string& mediaName = "pic") {
    fake::Ad ad;
    ad.name = kAd;
    ad.mediaName = mediaName;
    ad.data = Bytes(adtest::Bmp(16, 8));
    return ad;
}

std::string DownloadFolderOnDisk() { return testsupport::TestFolder() + "/data/pc/bannerAd/DownloadTextures"; }

// Every file under the test's folder but the log.
std::vector<std::string> FilesOfTheTest() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(testsupport::TestFolder())) {
        const std::string path = fs::relative(entry.path(), testsupport::TestFolder()).string();
        // rfind with a start of 0 can match only at the beginning, so this is a prefix test:
        // data/log.txt is left out, while my/data/log.txt would be listed. Folders are skipped
        // too, so an empty download folder counts as no file.
        if (!entry.is_directory() && path.rfind("data/log", 0) != 0) {
            files.push_back(path);
        }
    }
    return files;
}

class AdDownload : public FakeAds {
protected:
    // The object stepped until it is in `state` (a guard of a few frames).
    static void StepTo(Object& object, int state) {
        // Fourteen frames at most, twice a full download, so an object that stops in another state
        // ends the loop instead of hanging the test. An object already in `state` is not stepped
        // at all.
        for (int frame = 0; frame < 2 * kFramesOfAFullDownload && object.state != state; ++frame) {
            object.Update(0.02f);
        }
        ASSERT_EQ(object.state, state);
    }
    // The level's zone made ready and one object downloaded to its end.
    Object* Downloaded(const fake::Ad& ad) {
        // The seven updates come after InitLevel because the manager steps no object before its
        // zone is there. The handler keeps the object and ExitLevel empties the handler, so a test
        // must read what it needs through the pointer before it leaves the level.
        fake::Script script;
        script.ads = {ad};
        Start(script);
        manager->InitLevel(1);
        Object* object = ads::BannerServerHandler::Instance()->AddAdObject(ad.name);
        for (int frame = 0; frame < kFramesOfAFullDownload; ++frame) {
            manager->Update(0.02f);
        }
        return object;
    }
};

TEST_F(AdDownload, EachStepForEachAnswerGivesItsStateHandlesAndTrace) {
    // kReady, kPending and kFailed are what a status poll reports and fit only the Wait steps.
    // kCallFails means that the client call itself returns an error, and kSucceeds that a request
    // or the final data fetch goes through.
    enum Answer { kCallFails, kReady, kPending, kFailed, kSucceeds };
    struct Case {
        const char* step;
        int from;
        Answer answer;
        int to;
        bool target, media; // held afterwards
        const char* trace;  // part of the step's trace; "" for none
    } cases[] = {
        {"RequestTarget", Object::kStart, kCallFails, Object::kNoTarget, false, false,
         "Request for Inventory Element information failed"},
        {"RequestTarget", Object::kStart, kSucceeds, Object::kWaitingTarget, true, false, ""},
        {"WaitTarget", Object::kWaitingTarget, kCallFails, Object::kNoTarget, false, false,
         "Failed while getting status of a Inventory Element handle"},
        {"WaitTarget", Object::kWaitingTarget, kReady, Object::kTargetReady, true, false, ""},
        {"WaitTarget", Object::kWaitingTarget, kPending, Object::kWaitingTarget, true, false, "Error. Status 1\n"},
        {"WaitTarget", Object::kWaitingTarget, kFailed, Object::kNoTarget, false, false,
         "Request for Inventory Element did not return valid data"},
        {"RequestMedia", Object::kTargetReady, kCallFails, Object::kNoMedia, true, false,
         "Request for Creative Execution information failed"},
        {"RequestMedia", Object::kTargetReady, kSucceeds, Object::kWaitingMedia, true, true, ""},
        {"WaitMedia", Object::kWaitingMedia, kCallFails, Object::kNoMedia, false, true,
         "Failed while getting status of a Creative Execution handle"},
        {"WaitMedia", Object::kWaitingMedia, kReady, Object::kMediaReady, true, true,
         "Request for Creative Execution successfully retrieved data"},
        {"WaitMedia", Object::kWaitingMedia, kPending, Object::kWaitingMedia, true, true, "Error. Status 4\n"},
        {"WaitMedia", Object::kWaitingMedia, kFailed, Object::kNoMedia, true, false,
         "Request for Creative Execution did not return valid data"},
        {"RequestMediaData", Object::kMediaReady, kCallFails, Object::kNoData, true, false,
         "Request for Ad Media information failed"},
        {"RequestMediaData", Object::kMediaReady, kSucceeds, Object::kWaitingData, true, true,
         "Request for Ad Media information succeeded"},
        {"WaitMediaData", Object::kWaitingData, kCallFails, Object::kNoData, false, true,
         "Failed while getting status of a Creative Execution handle"},
        {"WaitMediaData", Object::kWaitingData, kReady, Object::kDataReady, true, true,
         "Request for Ad Media successfully retrieved data"},
        {"WaitMediaData", Object::kWaitingData, kPending, Object::kWaitingData, true, true, ""},
        {"WaitMediaData", Object::kWaitingData, kFailed, Object::kNoData, true, false,
         "Request for Ad Media did not return valid data"},
        {"WriteMedia", Object::kDataReady, kCallFails, Object::kNoData, true, false,
         "Retrieval for Ad Media Data failed"},
        {"WriteMedia", Object::kDataReady, kSucceeds, Object::kDone, true, true, "Writing Ad pic to disk"},
    };
    constexpr int kLong = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " answer " + std::to_string(c.answer));
        fake::Ad ad = GoodAd();
        const bool waits = c.answer == kReady || c.answer == kPending || c.answer == kFailed;
        const int status = c.answer == kFailed ? kStatusFailed : kStatusReady;
        const int pending = c.answer == kPending ? kLong : 0;
        // Only the wait under test gets the status and the pending count. The earlier waits keep
        // GoodAd's immediate answers, or StepTo could not bring the object to the state the row
        // starts from. In the pending WaitMedia row the target is ready on its first poll, and the
        // media then stays pending for 100.
        if (c.from == Object::kWaitingTarget && waits) {
            ad.targetStatus = status;
            ad.targetPendingPolls = pending;
        } else if (c.from == Object::kWaitingMedia && waits) {
            ad.mediaStatus = status;
            ad.mediaPendingPolls = pending;
        } else if (c.from == Object::kWaitingData && waits) {
            ad.dataStatus = status;
            ad.dataPendingPolls = pending;
        } else if (c.answer == kCallFails && c.from == Object::kStart) {
            // The client then has no ad called Banner1, so the object's request by that name is
            // the call that fails.
            ad.name = "SomeOtherAd";
        } else if (c.answer == kCallFails && c.from == Object::kTargetReady) {
            ad.targetMediaResult = kResultFailed;
        } else if (c.answer == kCallFails && c.from == Object::kMediaReady) {
            ad.requestDataResult = kResultFailed;
        } else if (c.answer == kCallFails && c.from == Object::kDataReady) {
            ad.advertDataResult = kResultFailed;
        }
        fake::Script script;
        script.ads = {ad};
        manager->Terminate();
        Start(script);
        // This object belongs to no handler and is stepped by direct calls, so the row needs no
        // level or zone, without which manager->Update would step nothing.
        Object object(kAd);
        StepTo(object, c.from);
        // The status result is one setting for the waits of all three stages, so it may turn to
        // failure only after StepTo has arrived. Set earlier, a WaitMedia row would already fail
        // in WaitTarget, end in kNoTarget and never reach kWaitingMedia.
        if (c.answer == kCallFails && !(c.from == Object::kStart || c.from == Object::kTargetReady ||
                                        c.from == Object::kMediaReady || c.from == Object::kDataReady)) {
            script.statusResult = kResultFailed;
            fake::SetScript(script);
        }
        // The steps on the way here may have left trace of their own, and a row with "" demands
        // that the tested step adds nothing.
        Traced().clear();
        object.Update(0.02f);
        EXPECT_EQ(object.state, c.to);
        EXPECT_EQ(object.targetHandle != 0, c.target);
        EXPECT_EQ(object.mediaHandle != 0, c.media);
        if (*c.trace) {
            EXPECT_NE(Traced().find(c.trace), std::string::npos) << Traced();
        } else {
            EXPECT_EQ(Traced(), "");
        }
        // kDone and ready coincide here because the picture is good and the fixture's writer works
        // inline. With a bad picture or a failed save the object reaches kDone with ready still
        // false.
        EXPECT_EQ(object.ready, c.to == Object::kDone);
    }
}

TEST_F(AdDownload, ADownloadTakesSevenFramesAtBestAndSharedNamesShareAnObject) {
    fake::Script script;
    script.ads = {GoodAd()};
    Start(script);
    ads::BannerServerHandler* handler = ads::BannerServerHandler::Instance();
    Object* first = handler->AddAdObject(kAd);
    Object* second = handler->AddAdObject("Banner2");
    EXPECT_EQ(handler->AddAdObject(kAd), first);
    EXPECT_EQ(handler->Count(), 2u);
    EXPECT_EQ(Count(Traced(), "CREATE BannerServerHandler::AddAdObject"), 2);
    EXPECT_NE(Traced().find("FOUND BannerServerHandler::AddAdObject (0)Banner1\n"), std::string::npos);

    manager->Update(0.02f); // no zone yet: nothing steps
    EXPECT_EQ(first->state, Object::kStart);
    manager->InitLevel(1);
    // This loop makes six updates, which bring the object to kDataReady; the one made before
    // InitLevel counted for nothing. The seventh, below, writes the picture.
    for (int frame = 1; frame < kFramesOfAFullDownload; ++frame) {
        manager->Update(0.02f);
    }
    EXPECT_FALSE(first->ready);
    manager->Update(0.02f);
    EXPECT_TRUE(first->ready);
    EXPECT_EQ(first->state, Object::kDone);
    EXPECT_EQ(second->state, Object::kNoTarget); // not in the zone: it never retries
}

TEST_F(AdDownload, AdsArrivingTogetherAreHandedToTheWriterInOneFrameAndWrittenOffIt) {
    ads::BannerServerHandler* handler = ads::BannerServerHandler::Instance();
    // The writer now works off the frame, so all three pictures can be handed over in one update.
    // With the fixture's inline writer a second picture has to wait for the next frame.
    handler->Writer().SetInline(false);
    const char* names[] = {"Banner1", "Banner2", "Banner3"};
    fake::Script script;
    for (const char* name : names) {
        fake::Ad ad = GoodAd(std::string("pic of ") + name);
        ad.name = name;
        script.ads.push_back(ad);
    }
    Start(script);
    manager->InitLevel(1);
    std::vector<Object*> objects;
    for (const char* name : names) {
        objects.push_back(handler->AddAdObject(name));
    }
    for (int frame = 1; frame < kFramesOfAFullDownload; ++frame) {
        manager->Update(0.02f);
    }
    for (Object* object : objects) {
        ASSERT_EQ(object->state, Object::kDataReady) << "all three arrive in the same frame";
    }
    manager->Update(0.02f);
    for (Object* object : objects) {
        EXPECT_EQ(object->state, Object::kDone) << "every picture is handed over in the frame";
    }
    // An object is kDone as soon as its picture is handed over, while the file may not exist yet.
    // Without this wait the checks of ready and of the file below would race with the writer.
    handler->FinishPictures();
    std::vector<std::string> files;
    for (Object* object : objects) {
        ASSERT_TRUE(object->ready) << Traced();
        EXPECT_TRUE(kit::os::FileExistsOnDisk(object->GetFileName()));
        files.push_back(object->GetFileName());
    }
    EXPECT_TRUE(files[0] != files[1] && files[1] != files[2] && files[0] != files[2]);
    EXPECT_EQ(Count(Traced(), "Update() - Error"), 0) << "a handed-over picture is not a failed step";
}

TEST_F(AdDownload, LeavingWhilePicturesAreBeingWrittenWaitsForThemAndRemovesTheirFiles) {
    ads::BannerServerHandler* handler = ads::BannerServerHandler::Instance();
    handler->Writer().SetInline(false);
    const char* names[] = {"Banner1", "Banner2", "Banner3"};
    fake::Script script;
    for (const char* name : names) {
        fake::Ad ad = GoodAd();
        ad.name = name;
        script.ads.push_back(ad);
    }
    Start(script);
    manager->InitLevel(1);
    for (const char* name : names) {
        handler->AddAdObject(name);
    }
    for (int frame = 0; frame < kFramesOfAFullDownload; ++frame) {
        manager->Update(0.02f);
    }
    manager->ExitLevel(); // at once after the hand-over: the writer is still at it
    // ExitLevel has to wait for the writer before it removes anything: a picture finished after
    // the removal would leave its file behind, and this list would show it.
    EXPECT_TRUE(FilesOfTheTest().empty());

    // An object of its own goes the same way.
    manager->InitLevel(1);
    {
        // The object is destroyed at the closing brace, right after its hand-over, so its end has
        // to wait for the writer and remove the file just as ExitLevel does.
        Object object(kAd);
        StepTo(object, Object::kDataReady);
        object.Update(0.02f);
    }
    EXPECT_TRUE(FilesOfTheTest().empty());
}

TEST_F(AdDownload, AHostileMediaNameWritesOnlyOurOwnFileInsideTheFolder) {
    // The whole path must match: the download folder, ad_, this process's id, a number and .bmp.
    // With process 4711 and number 3 the file is ad_4711_3.bmp; no part of the server's media name
    // has a place in it.
    const std::regex ours("data/pc/bannerAd/DownloadTextures/ad_" + std::to_string(getpid()) + "_[0-9]+\\.bmp");
    const std::string names[] = {"..\\..\\x", "/etc/x", std::string(300, 'n'), "", "..\\..\\data\\pc\\config"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Object* object = Downloaded(GoodAd(name));
        ASSERT_TRUE(object->ready);
        const std::vector<std::string> files = FilesOfTheTest();
        // Exactly one file: a picture saved elsewhere in the test's folder would fail the match
        // below, and one saved outside it would leave this list empty.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0], ours)) << files[0];
        EXPECT_EQ(testsupport::ReadFile(testsupport::TestFolder() + "/" + files[0]), adtest::Bmp(16, 8));
        manager->ExitLevel();
        EXPECT_TRUE(FilesOfTheTest().empty());
        manager->Terminate();
    }
}

TEST_F(AdDownload, APictureThatDoesNotDecodeOrIsTooLargeOrOfAnotherTypeWritesNothing) {
    std::string wide = adtest::Bmp(2048, 1);
    // 54 bytes of header and one row of 2048 pixels at 3 bytes each make 6198 bytes; the row's
    // 6144 divide by four and need no padding. The next line puts the same length in the header's
    // size field at offset 2, so the file agrees with itself and its width is what gets it
    // refused.
    wide.resize(54 + 2048 * 3, '\x55');
    adtest::Put32(wide, 2, uint32_t(wide.size()));
    struct Case {
        const char* what;
        std::string bytes;
        int type;
    } cases[] = {
        {"not a picture", "not a picture at all", kMediaBmp},
        {"a TGA sent as a BMP", adtest::Tga(4, 4), kMediaBmp},
        {"2048 pixels wide", wide, kMediaBmp},
        {"not a TGA", "not a picture at all", kMediaTga},
        {"a type of its own", adtest::Bmp(16, 8), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::Ad ad = GoodAd();
        ad.data = Bytes(c.bytes);
        ad.mediaType = c.type;
        Object* object = Downloaded(ad);
        // The state is kDone for a refused picture too, since the download itself went through.
        // Only ready and the empty file name tell that there is no picture to show.
        EXPECT_EQ(object->state, Object::kDone);
        EXPECT_FALSE(object->ready);
        EXPECT_EQ(object->GetFileName(), "");
        EXPECT_TRUE(FilesOfTheTest().empty());
        manager->ExitLevel();
        manager->Terminate();
    }
    // Traced() is cleared in the fixture's SetUp and not between the rows, so it still holds the
    // lines of all five here.
    EXPECT_NE(Traced().find("Media type 7 not supported"), std::string::npos);
    // The decoders' complaints about a server's bytes are trace, not the game's log.
    EXPECT_NE(Traced().find("***ERROR: ImageReadTGA"), std::string::npos) << Traced();
    EXPECT_EQ(testsupport::ReadLog().find("ImageReadTGA"), std::string::npos) << testsupport::ReadLog();
}

TEST_F(AdDownload, AFailedWriteLeavesNoFileAndWhatWasThereStays) {
    // The safe save failing at each of its steps leaves neither the file nor its temporary.
    for (kit::os::WriteFailure failure :
         {kit::os::WriteFailure::Write, kit::os::WriteFailure::Flush, kit::os::WriteFailure::Rename}) {
        SCOPED_TRACE(int(failure));
        fake::Script script;
        script.ads = {GoodAd()};
        Start(script);
        manager->InitLevel(1);
        Object* object = ads::BannerServerHandler::Instance()->AddAdObject(kAd);
        // The object is brought to kDataReady before the failure is set, so the failure meets the
        // picture's save and no earlier write.
        StepTo(*object, Object::kDataReady);
        kit::os::InjectWriteFailure(failure);
        object->Update(0.02f);
        kit::os::InjectWriteFailure(kit::os::WriteFailure::None);
        EXPECT_FALSE(object->ready);
        EXPECT_EQ(object->GetFileName(), "");
        EXPECT_TRUE(FilesOfTheTest().empty());
        manager->ExitLevel();
        manager->Terminate();
    }

    // A file where the folder should be: nothing can be opened there, and leaving the
    // level keeps that file as it was.
    fs::remove_all(DownloadFolderOnDisk());
    testsupport::WriteFile(DownloadFolderOnDisk(), "the user's own");
    Object* object = Downloaded(GoodAd());
    EXPECT_EQ(object->state, Object::kDone);
    EXPECT_FALSE(object->ready);
    EXPECT_NE(Traced().find("ERROR: Writing Ad pic to disk. Exiting"), std::string::npos);
    manager->ExitLevel();
    EXPECT_EQ(testsupport::ReadFile(DownloadFolderOnDisk()), "the user's own");
}

TEST_F(AdDownload, LeavingTheLevelRemovesExactlyTheWrittenFilesAndAStartThoseOfEndedRuns) {
    fake::Script script;
    fake::Ad second = GoodAd();
    second.name = "Banner2";
    second.mediaType = kMediaTga;
    second.data = Bytes(adtest::Tga(4, 4));
    script.ads = {GoodAd(), second};
    Start(script);
    manager->InitLevel(1);
    ads::BannerServerHandler* handler = ads::BannerServerHandler::Instance();
    Object* objects[] = {handler->AddAdObject(kAd), handler->AddAdObject("Banner2")};
    // The second picture is written a frame after the first.
    for (int frame = 0; frame < kFramesOfAFullDownload + 1; ++frame) {
        manager->Update(0.02f);
    }
    const std::string folder = DownloadFolderOnDisk() + "/";
    // This name follows the pattern of our own pictures, with the id of the running process, yet
    // no object wrote it. It shows that ExitLevel removes files by what was written and not by
    // matching names.
    const std::string own = "ad_" + std::to_string(getpid()) + "_999999.bmp";
    testsupport::WriteFile(folder + own, "not written by an object");
    testsupport::WriteFile(folder + "picture.bmp", "the user's own");
    for (Object* object : objects) {
        ASSERT_TRUE(object->ready);
        EXPECT_TRUE(kit::os::FileExistsOnDisk(object->GetFileName()));
    }
    EXPECT_NE(objects[0]->GetFileName(), objects[1]->GetFileName());
    EXPECT_EQ(objects[1]->GetFileName().substr(objects[1]->GetFileName().size() - 4), ".tga");
    manager->ExitLevel();
    EXPECT_EQ(FilesOfTheTest().size(), 2u);

    // A run that ended (a process id past any the system gives) left its file: the next
    // start removes it, and keeps this run's.
    constexpr const char* kEndedRun = "ad_999999999_3.bmp";
    testsupport::WriteFile(folder + kEndedRun, "left by a crash");
    manager->Terminate();
    // The sweep happens in Initialize and goes by the process id in the name: 999999999 belongs to
    // no running process, so that file goes. The file in `own` carries the id of this live process
    // and stays, and picture.bmp does not follow the pattern at all.
    ASSERT_TRUE(manager->Initialize());
    EXPECT_FALSE(fs::exists(folder + kEndedRun));
    EXPECT_TRUE(fs::exists(folder + own));
    EXPECT_TRUE(fs::exists(folder + "picture.bmp"));
}

} // namespace
