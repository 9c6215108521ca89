/*
 * Keeps one process-wide player pointer and falls back to a do-nothing player while it is null.
 */
#include "core/VideoPlayer.h"

namespace {
VideoPlayer defaultPlayer;
VideoPlayer* installed = nullptr;
} // namespace

VideoPlayer* VideoPlayer::Instance() { return installed ? installed : &defaultPlayer; }

void VideoPlayer::Install(VideoPlayer* player) { installed = player; }
