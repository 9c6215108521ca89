#pragma once
// The advertising manager the shell and the in-game state call. The ads subsystem
// installs the real manager at start-up; until it does, this default answers: the
// client never starts, so the game runs on without ads.
class GameElement;

class BannerAdManager {
public:
    // The installed manager, or the do-nothing default.
    static BannerAdManager* Instance();
    // Installs a manager (not owned); null goes back to the default.
    static void Install(BannerAdManager* manager);

    virtual ~BannerAdManager() = default;
    // Starts the advertising client; false leaves the manager disabled.
    virtual bool Initialize() { return false; }
    virtual void Terminate() {}
    // Asks for the level's ad zone; always false (the caller goes on either way).
    virtual bool InitLevel(int level) {
        (void)level;
        return false;
    }
    virtual void Update(float dt) { (void)dt; }
    virtual void ExitLevel() {}
    virtual void AddAdElement(GameElement* element) { (void)element; }
    virtual void RemoveAdElement(GameElement* element) { (void)element; }
};
