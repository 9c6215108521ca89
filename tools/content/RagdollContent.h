#pragma once
// The riders' ragdoll files, from the bind pose of the rider skeleton: boxes for the
// pelvis, the trunk and the head, capsules on the limbs, about 75 kg, cone-twist joints
// at hips, spine, neck and shoulders and hinges at knees and elbows.
#include <string>

namespace content {

// "ragdoll_male.xml" (and the female file, the same body here).
std::string MakeRagdollFile(bool male);
// Their names in the characters' archive.
std::string RagdollEntryName(bool male);

} // namespace content
