/*
 * Turns quantised run-length coded tracks back into floats, one value at a time. getRotation and
 * getPosition pass the frame through checkFrame, then call decode for tracks 0 to 3 or 4 to 6.
 * decode checks no bounds itself and relies on the runs having been verified when the clip was
 * filled.
 */
#include "Engine/BoneAnimation/CompressedAnimation.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_compressedAnimationSource = "Engine\\BoneAnimation\\CompressedAnimation";

} // namespace

uint32_t CompressedAnimation::trackBegin(int32_t bone, int32_t track) const
{
    return track == 0 ? 0 : m_tracks[static_cast<size_t>(bone)].trackEnds[track - 1];
}

uint32_t CompressedAnimation::trackEnd(int32_t bone, int32_t track) const
{
    const BoneTracks& tracks = m_tracks[static_cast<size_t>(bone)];
    return track == c_trackCount - 1 ? static_cast<uint32_t>(tracks.data.size()) : tracks.trackEnds[track];
}

float CompressedAnimation::decode(int32_t bone, int32_t frame, int32_t track) const
{
    const int16_t* data = m_tracks[static_cast<size_t>(bone)].data.data();
    uint32_t header = trackBegin(bone, track);
    // frame becomes relative to the current run. With a run of 5 frames and a distance of 2 before
    // a run of 3, frame 6 turns into 1 and header moves on by 2, which selects the second run's
    // second value.
    for (;;) {
        uint16_t run = static_cast<uint16_t>(data[header]);
        int32_t length = run & 0x7F;
        if (frame < length)
            break;
        frame -= length;
        header += run >> 8;
    }
    bool constant = (data[header] & 0x80) != 0;
    int16_t value = data[header + 1 + (constant ? 0 : static_cast<uint32_t>(frame))];
    // Precision 15 divides by 32767, so 32767 gives 1.0. A lower precision widens the range: at 8
    // the divisor is 255 and 510 gives 2.0.
    return static_cast<float>(value) / static_cast<float>((1 << m_precision) - 1);
}

bool CompressedAnimation::checkFrame(int32_t bone, int32_t frame) const
{
    if (frame >= 0 && frame < m_frameCount && bone >= 0 && static_cast<size_t>(bone) < m_tracks.size())
        return true;
    DebugMessage(DTAssert, c_compressedAnimationSource, __LINE__, "frame < mNoFrames")
        << "Trying to play frame number " << frame << " of an animation with " << m_frameCount;
    return false;
}

void CompressedAnimation::getRotation(int32_t bone, int32_t frame, float out[4]) const
{
    if (!checkFrame(bone, frame)) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    for (int32_t k = 0; k < 4; ++k)
        out[k] = decode(bone, frame, k);
}

void CompressedAnimation::getPosition(int32_t bone, int32_t frame, float out[3]) const
{
    if (!checkFrame(bone, frame)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    for (int32_t k = 0; k < 3; ++k)
        out[k] = decode(bone, frame, 4 + k);
}

} // namespace tovi::kov2::geom
