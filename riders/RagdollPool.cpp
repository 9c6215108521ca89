// The riders' shared ragdoll pool: one ragdoll per race participant, built on the first
// rider's model at the set-up and handed out by rider number, each on its rider's own
// model. A restart with the same riders reuses the pool; the level's exit destroys it
// after the riders (and their models) are gone, so no ragdoll touches a deleted model.
#include "core/Debug.h"
#include "physics/Ragdoll.h"
#include "riders/Character.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<Ragdoll>>& Pool() {
    static std::vector<std::unique_ptr<Ragdoll>> pool;
    return pool;
}

// The rider each ragdoll is handed to, so that neither outlives the other unknowingly.
std::vector<Character*>& Holders() {
    static std::vector<Character*> holders;
    return holders;
}

} // namespace

void Character::CreateRagdollPool(Character* rider, int count) {
    std::vector<std::unique_ptr<Ragdoll>>& pool = Pool();
    for (std::unique_ptr<Ragdoll>& ragdoll : pool) {
        ragdoll->RemoveFromWorld();
    }
    Clump* model = rider ? rider->GetModelClump() : nullptr;
    if (!model) {
        if (int(pool.size()) < count) {
            DebugWarning("Character::CreateRagdollPool - rider without a model, no ragdolls built\n");
        }
        return;
    }
    while (int(pool.size()) < count) {
        pool.push_back(std::make_unique<Ragdoll>(model, true));
        Holders().push_back(nullptr);
    }
}

void Character::DestroyRagdollPool() {
    for (Character* holder : Holders()) {
        if (holder) {
            holder->ReleaseRagdoll();
        }
    }
    for (std::unique_ptr<Ragdoll>& ragdoll : Pool()) {
        ragdoll->RemoveFromWorld();
        ragdoll->SetClump(nullptr);
    }
    Pool().clear();
    Holders().clear();
}

int Character::GetRagdollPoolSize() { return int(Pool().size()); }

Ragdoll* Character::AssignRagdoll(int index) {
    ReleaseRagdoll();
    std::vector<std::unique_ptr<Ragdoll>>& pool = Pool();
    if (index < 0 || index >= int(pool.size())) {
        DebugError("Character::AssignRagdoll - ragdoll %d is beyond the pool of %d\n", index,
                   int(pool.size()));
        return nullptr;
    }
    Clump* model = GetModelClump();
    if (!model) {
        DebugWarning("Character::AssignRagdoll - rider %d has no model, no ragdoll\n", GetId());
        return nullptr;
    }
    Character*& holder = Holders()[size_t(index)];
    if (holder && holder != this) {
        holder->ReleaseRagdoll(); // one rider per ragdoll
    }
    holder = this;
    ragdoll = pool[size_t(index)].get();
    ragdoll->SetClump(model);
    return ragdoll;
}

void Character::ReleaseRagdoll() {
    if (!ragdoll) {
        return;
    }
    for (size_t i = 0; i < Pool().size(); ++i) {
        if (Pool()[i].get() == ragdoll) {
            Holders()[i] = nullptr;
        }
    }
    ragdoll->RemoveFromWorld();
    ragdoll->SetClump(nullptr);
    ragdoll = nullptr;
}
