#pragma once

namespace chase {

// One character of a match description.
class NetworkActor {
public:
    NetworkActor(int id, bool isBot, bool isEnemy) : ActorId(id), IsBot(isBot), IsEnemy(isEnemy) {}

    // Handed to the spawned character; ids repeat between the survivor and enemy groups.
    int ActorId;
    // False: made from the player template (the local player); true: from the bot template.
    bool IsBot;
    // The character starts as an enemy (hunter).
    bool IsEnemy;
};

} // namespace chase
