#!/usr/bin/env python3
"""Checks headless traces (`chase --trace FILE`) against the rules of a match.

    scripts/trace_rules.py [--revives K] [--summary FILE] TRACE...

Each trace file holds one or more matches, each from its OnMatchWillStart to its OnMatchEnded.
The rules, with the figures read from the game's own data (assets/):

- order: OnMatchWillStart, one spawn per frame in actor order (the player, the survivor bots,
  the enemy bots), OnMatchStarted in the frame after the last spawn, then finishes (OnMatchPaused
  true and OnGameFinished in the same frame), each followed by a revive (OnMatchPaused false) or
  by OnMatchEnded; nothing of the match after OnMatchEnded;
- spawn points: every character stands on one of the map's spawn points, drawn without
  repetition until every point has been used;
- held-back hunters: an enemy bot does not move, pick a target or kill until the activation
  delay has passed since its own spawn;
- kills: only a hunter kills, only a living survivor dies, and only while the match is active
  (between OnMatchStarted and a finish, or after a revive);
- outcome: a survivor's game ends with Death exactly when the player is caught and with Win when
  the timer runs out; a hunter's ends with Win exactly when the last survivor is caught and with
  TimeUp when the timer runs out; samples agree with the deaths and revives;
- timer: the countdown and the game time run out when the timer says (a revive restarts it at
  the revive time when less is left, otherwise resumes it with one immediate tick);
- revives: with --revives K, exactly the first K finishes that are not a win are revived, and a
  revived player is alive again;
- summary (--summary, the JSON the game printed): its outcomes, finish times and deaths are the
  trace's, and no match left scene objects, event subscriptions or scheduled calls behind.

Prints one line per violation ("FILE: match N, frame F: ...") and exits 1 when there was one.
Used by scripts/soak on every game it plays.
"""
import argparse
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FRAME = 1.0 / 60.0
# Trace times are rounded to the millisecond; events of one frame share a time.
TIME_TOLERANCE = 1.5 * FRAME
POSITION_TOLERANCE = 1e-3


class Rules:
    """The figures of a match, from the game's data."""

    def __init__(self, assets=ROOT / "assets"):
        assets = pathlib.Path(assets)
        mode = json.loads((assets / "Modes" / "Default.json").read_text())
        self.survivors = int(mode.get("m_PlayerCount", 4))
        self.enemies = int(mode.get("m_EnemyCount", 4))
        template = json.loads((assets / (mode.get("m_ModeTemplate", "Templates/Mode") + ".json")).read_text())
        default_mode = component(template["root"], "DefaultMode") or {}
        self.game_time = int(default_mode.get("m_GameTime", 60))
        self.revive_time = int(default_mode.get("m_ReviveTime", 30))
        menu = json.loads((assets / "Scenes" / "Menu.json").read_text())
        manager = None
        map_path = "Maps/Arena"
        for obj in menu.get("objects", []):
            manager = manager or component(obj, "GameManager")
            if component(obj, "GameComponents") is not None:
                map_name = component(obj, "GameComponents").get("m_DebugMap", "/Arena").strip("/")
                for other in menu.get("objects", []):
                    if other.get("name") == map_name and "template" in other:
                        map_path = other["template"]
        self.activation_delay = float((manager or {}).get("m_EnemyActivationDelay", 3))
        arena = json.loads((assets / (map_path + ".json")).read_text())
        self.spawn_points = []
        collect_markers(arena["root"], (0.0, 0.0, 0.0), "SpawnPoint", self.spawn_points)

    def actors(self, player_is_enemy):
        """(bot, enemy, actor id) of every actor, in the order the game manager builds them."""
        actors = [(False, player_is_enemy, 0)]
        first = 0 if player_is_enemy else 1
        actors += [(True, False, i) for i in range(first, self.survivors)]
        first = 1 if player_is_enemy else 0
        actors += [(True, True, i) for i in range(first, self.enemies)]
        return actors


def component(obj, type_name):
    for c in obj.get("components", []):
        if c.get("type") == type_name:
            return c
    return None


def collect_markers(obj, origin, type_name, found):
    """World positions of the active markers of one type, in scene order (depth first)."""
    if obj.get("active", True) is False:
        return
    position = obj.get("position", [0, 0, 0])
    here = tuple(o + p for o, p in zip(origin, position))
    if any(obj.get("rotation", [0, 0, 0])) and obj.get("children"):
        raise ValueError(f"marker parent '{obj.get('name')}' is rotated; the checker only adds offsets")
    if component(obj, type_name) is not None:
        found.append(here)
    for child in obj.get("children", []):
        collect_markers(child, here, type_name, found)


def near(a, b, tolerance=POSITION_TOLERANCE):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Timer:
    """The mode's whole-second countdown, in game time: `value` at `start`, one tick a second.
    `slack` widens what is known when a pause fell in the frame of a tick (the tick may have come
    before or after it): the timer then runs out between end() and end() + slack."""

    def __init__(self, value, start, slack=0):
        self.value = value
        self.start = start
        self.slack = slack

    def end(self):
        return self.start + self.value

    def values_at(self, time):
        """Every value the timer may show at `time`."""
        elapsed = time - self.start
        low = math.floor(elapsed - TIME_TOLERANCE)
        high = math.floor(elapsed + TIME_TOLERANCE)
        least = max(self.value - high, 0)
        most = max(self.value + self.slack - low, 0)
        return list(range(least, most + 1))


class MatchChecker:
    def __init__(self, rules, report, revives=None):
        self.rules = rules
        self.report = report
        self.revives = revives

    def check(self, lines):
        """Checks one match; returns what the summary should say about it."""
        self.lines = lines
        self.frame = lines[0]["frame"] if lines else None
        first = lines[0]
        if first.get("event") != "OnMatchWillStart":
            self.fail(f"the match begins with {first.get('event')}, not OnMatchWillStart")
            return None
        t0 = first["time"]
        f0 = first["frame"]
        spawns = [l for l in lines if l.get("event") == "spawn"]
        if not spawns:
            self.fail("no character spawned")
            return None
        player_is_enemy = bool(spawns[0].get("enemy"))
        expected = self.rules.actors(player_is_enemy)
        self.check_spawns(spawns, expected, f0)
        enemy = [e for (_, e, _) in expected]
        bot = [b for (b, _, _) in expected]
        spawn_time = {s["index"]: s["time"] for s in spawns}
        spawn_position = {s["index"]: tuple(s["position"]) for s in spawns}

        alive = [True] * len(expected)
        started = False
        active = False
        paused = False
        ended = False
        ended_frame = None
        finishes = []
        deaths = []
        revives_left = self.revives
        # The activation countdown, then the game time.
        countdown = Timer(int(self.rules.activation_delay), t0)
        timer = None
        awaiting = None  # after OnMatchPaused true: "finish"; after OnGameFinished: "answer"
        last_finish_type = None

        for line in lines:
            event = line.get("event")
            self.frame = line.get("frame")
            time = line.get("time")
            if ended:
                # Adverts close after the game, and samples go on, with nobody left to show.
                # (Destruction waits for the end of the frame: that frame's sample still has them.)
                if event == "sample" and line.get("characters") and line.get("frame") != ended_frame:
                    self.fail("a sample after OnMatchEnded still shows characters")
                elif event not in ("ad", "sample"):
                    self.fail(f"{event} after OnMatchEnded")
                continue
            if timer is None and time >= countdown.end() - TIME_TOLERANCE and event not in ("OnMatchWillStart", "spawn"):
                timer = Timer(self.rules.game_time, countdown.end())
            if awaiting == "finish" and event != "OnGameFinished" and event != "ad":
                self.fail(f"{event} between OnMatchPaused true and OnGameFinished")
                awaiting = None

            if event == "OnMatchStarted":
                if started:
                    self.fail("OnMatchStarted twice")
                expected_frame = f0 + len(expected)
                if line["frame"] != expected_frame or len(spawns) != len(expected):
                    self.fail(f"OnMatchStarted at frame {line['frame']} after {len(spawns)} spawns; "
                              f"expected frame {expected_frame} after {len(expected)}")
                started = True
                active = True
            elif event == "OnMatchPaused":
                if line.get("isPause"):
                    if not active:
                        self.fail("OnMatchPaused true while the match is not active")
                    active = False
                    paused = True
                    awaiting = "finish"
                else:
                    if awaiting != "answer" or last_finish_type == "Win":
                        self.fail("a revive (OnMatchPaused false) without a lost game to revive")
                    if revives_left is not None:
                        if revives_left <= 0:
                            self.fail("more revives than asked for")
                        revives_left -= 1
                    alive[0] = True
                    self.resume_timer(timer, time)
                    active = True
                    paused = False
                    awaiting = None
            elif event == "OnGameFinished":
                if awaiting != "finish" or line["frame"] != self.previous_frame(line, "OnMatchPaused"):
                    self.fail("OnGameFinished not right after OnMatchPaused true in the same frame")
                kind = line.get("type")
                self.check_finish(kind, time, player_is_enemy, alive, enemy, timer, deaths)
                finishes.append({"type": kind, "time": time})
                last_finish_type = kind
                awaiting = "answer"
            elif event == "OnMatchEnded":
                if started and awaiting != "answer":
                    self.fail("OnMatchEnded without a finished game")
                if revives_left and last_finish_type not in (None, "Win"):
                    self.fail(f"the game was closed with {revives_left} revive(s) still to press")
                ended = True
                ended_frame = line.get("frame")
                active = False
            elif event == "death":
                self.check_death(line, alive, enemy, bot, active, spawn_time)
                if 0 <= line.get("victim", -1) < len(alive):
                    alive[line["victim"]] = False
                deaths.append(line)
                # A game that must end with this death ends in the same frame.
                self.check_death_ends_game(line, player_is_enemy, alive, enemy)
            elif event == "target":
                b = line.get("bot")
                if b is not None and 0 <= b < len(enemy) and enemy[b] and bot[b]:
                    if time < spawn_time.get(b, 0) + self.rules.activation_delay - TIME_TOLERANCE:
                        self.fail(f"held-back hunter {b} picked a target {time - spawn_time[b]:.3f} s after its spawn")
            elif event == "sample":
                self.check_sample(line, alive, enemy, bot, spawn_time, spawn_position)
            if timer is not None and active and time > timer.end() + timer.slack + TIME_TOLERANCE:
                self.fail(f"the timer ran out at {timer.end() - t0:.3f} s and the game went on")
                timer = Timer(10**9, 0)  # reported once
            if event == "OnMatchPaused" and line.get("isPause") and timer is not None:
                timer.paused_at = time

        if not ended:
            self.fail("the match never ended")
        if revives_left and last_finish_type not in (None, "Win") and ended:
            pass  # reported at OnMatchEnded
        return {
            "side": "enemy" if player_is_enemy else "survivor",
            "outcome": last_finish_type,
            "finish_time": round(finishes[-1]["time"] - t0, 3) if finishes else None,
            "deaths": [(d.get("victim"), d.get("killer")) for d in deaths],
        }

    def previous_frame(self, line, event):
        index = self.lines.index(line)
        for earlier in reversed(self.lines[:index]):
            if earlier.get("event") == event:
                return earlier.get("frame")
        return None

    def fail(self, message):
        self.report(self.frame, message)

    def check_spawns(self, spawns, expected, f0):
        for i, s in enumerate(spawns):
            self.frame = s["frame"]
            if s.get("index") != i:
                self.fail(f"spawn of index {s.get('index')} where index {i} was due")
                continue
            if i < len(expected):
                want_bot, want_enemy, want_id = expected[i]
                if (s.get("bot"), s.get("enemy"), s.get("actor")) != (want_bot, want_enemy, want_id):
                    self.fail(f"actor {i} is (bot {s.get('bot')}, enemy {s.get('enemy')}, id {s.get('actor')}); "
                              f"expected (bot {want_bot}, enemy {want_enemy}, id {want_id})")
            if s["frame"] != f0 + i:
                self.fail(f"actor {i} spawned at frame {s['frame']}, not one per frame from {f0}")
        if len(spawns) != len(expected):
            self.fail(f"{len(spawns)} characters spawned; the mode asks for {len(expected)}")
        points = self.rules.spawn_points
        unused = list(range(len(points)))
        for s in spawns:
            self.frame = s["frame"]
            position = tuple(s["position"])
            matches = [p for p in range(len(points)) if near(points[p], position)]
            if not matches:
                self.fail(f"actor {s['index']} spawned at {list(position)}, which is no spawn point")
                continue
            free = [p for p in matches if p in unused]
            if not free:
                self.fail(f"actor {s['index']} spawned on a spawn point already used in this round of draws")
                continue
            unused.remove(free[0])
            if not unused:
                unused = list(range(len(points)))

    def resume_timer(self, timer, time):
        if timer is None:
            return  # a revive during the countdown cannot happen: nothing finishes then
        paused = getattr(timer, "paused_at", time)
        values = timer.values_at(paused)
        # Less than the revive time left: the timer restarts at it; otherwise it resumes at once
        # with one tick and counts down the rest.
        ends = set()
        for value in values:
            if value < self.rules.revive_time:
                ends.add(time + self.rules.revive_time)
            else:
                ends.add(time + value - 1)
        timer.start = time
        timer.value = round(min(ends) - time)
        timer.slack = round(max(ends) - min(ends))

    def check_finish(self, kind, time, player_is_enemy, alive, enemy, timer, deaths):
        survivors_alive = sum(1 for i, a in enumerate(alive) if a and not enemy[i])
        dead_this_frame = [d for d in deaths if d.get("frame") == self.frame]
        timer_end = None if timer is None else timer.end()
        slack = timer.slack if timer is not None else 0
        at_timer_end = timer_end is not None and timer_end - TIME_TOLERANCE <= time <= timer_end + slack + TIME_TOLERANCE
        if player_is_enemy:
            if kind == "Win":
                if survivors_alive != 0:
                    self.fail(f"Win for the hunter with {survivors_alive} survivor(s) alive")
                elif not dead_this_frame:
                    self.fail("Win for the hunter in a frame where nobody was caught")
            elif kind == "TimeUp":
                if not at_timer_end:
                    self.fail(f"TimeUp at {time:.3f}, the timer runs out at {timer_end}")
                if survivors_alive == 0:
                    self.fail("TimeUp with every survivor caught")
            else:
                self.fail(f"{kind} for a hunter")
        else:
            if kind == "Death":
                if alive[0]:
                    self.fail("Death while the player is alive")
                elif not any(d.get("victim") == 0 for d in dead_this_frame):
                    self.fail("Death in a frame where the player was not caught")
            elif kind == "Win":
                if not alive[0]:
                    self.fail("Win for a caught survivor")
                if not at_timer_end:
                    self.fail(f"Win for the survivor at {time:.3f}, the timer runs out at {timer_end}")
            else:
                self.fail(f"{kind} for a survivor")
        if timer_end is not None and time > timer_end + slack + TIME_TOLERANCE:
            self.fail(f"the game finished at {time:.3f}, after the timer ran out at {timer_end:.3f}")

    def check_death(self, line, alive, enemy, bot, active, spawn_time):
        victim = line.get("victim")
        killer = line.get("killer")
        time = line.get("time")
        if victim is None or not 0 <= victim < len(alive):
            self.fail(f"death of an unknown character {victim}")
            return
        if enemy[victim] or line.get("victim_enemy"):
            self.fail(f"hunter {victim} died")
        if not alive[victim]:
            self.fail(f"character {victim} died while already dead")
        if not active:
            self.fail(f"character {victim} died while the match is not active")
        if line.get("local") != (victim == 0):
            self.fail(f"death of {victim} says local {line.get('local')}")
        if killer is None or not 0 <= killer < len(alive):
            self.fail(f"character {victim} died without a hunter of the match killing it ({line.get('cause')})")
            return
        if not enemy[killer]:
            self.fail(f"survivor {killer} killed character {victim}")
        if not alive[killer]:
            self.fail(f"dead character {killer} killed character {victim}")
        if enemy[killer] and bot[killer]:
            since = time - spawn_time.get(killer, 0)
            if since < self.rules.activation_delay - TIME_TOLERANCE:
                self.fail(f"held-back hunter {killer} killed {since:.3f} s after its spawn")

    def check_death_ends_game(self, line, player_is_enemy, alive, enemy):
        """A death that decides the game is followed by its finish in the same frame."""
        must_finish = (not player_is_enemy and line.get("victim") == 0) or (
            player_is_enemy and not any(a and not enemy[i] for i, a in enumerate(alive)))
        if not must_finish:
            return
        index = self.lines.index(line)
        for later in self.lines[index + 1:]:
            if later.get("frame") != line.get("frame"):
                break
            if later.get("event") == "OnGameFinished":
                return
        self.fail(f"the death of {line.get('victim')} decides the game, and no finish follows in its frame")

    def check_sample(self, line, alive, enemy, bot, spawn_time, spawn_position):
        time = line.get("time")
        for character in line.get("characters", []):
            i = character.get("index")
            if i is None or not 0 <= i < len(alive):
                self.fail(f"sample of an unknown character {i}")
                continue
            if character.get("alive") != alive[i]:
                self.fail(f"sample says character {i} is {'alive' if character.get('alive') else 'dead'}; "
                          f"the deaths and revives say {'alive' if alive[i] else 'dead'}")
            if enemy[i] and bot[i] and i in spawn_time:
                since = time - spawn_time[i]
                if since < self.rules.activation_delay - TIME_TOLERANCE and \
                        not near(character.get("position", []), spawn_position[i]):
                    self.fail(f"held-back hunter {i} moved {since:.3f} s after its spawn")


def split_matches(lines):
    matches = []
    for line in lines:
        if line.get("event") == "OnMatchWillStart" or not matches:
            matches.append([])
        matches[-1].append(line)
    return matches


def check_trace(path, rules, revives=None, summary=None, report=None, check_left=True):
    """Checks one trace (and the summary the same run printed); returns the violations found."""
    violations = []

    def default_report(match, frame, message):
        violations.append(f"{path}: match {match}, frame {frame}: {message}")

    report = report or default_report
    try:
        lines = [json.loads(text) for text in pathlib.Path(path).read_text().splitlines() if text.strip()]
    except (OSError, ValueError) as error:
        violations.append(f"{path}: unreadable trace: {error}")
        return violations
    matches = split_matches(lines)
    results = []
    for number, match in enumerate(matches, start=1):
        checker = MatchChecker(rules, lambda frame, message, n=number: report(n, frame, message), revives)
        results.append(checker.check(match))
    if summary is not None:
        check_summary(summary, results, lambda message: violations.append(f"{path}: summary: {message}"),
                      check_left)
    return violations


def check_summary(summary, results, fail, check_left=True):
    played = summary.get("matches", [])
    if len(played) != len(results):
        fail(f"{len(played)} matches in the summary, {len(results)} in the trace")
    for number, (said, seen) in enumerate(zip(played, results), start=1):
        if seen is None:
            continue
        for key in ("side", "outcome"):
            if said.get(key) != seen[key]:
                fail(f"match {number}: {key} {said.get(key)!r}, the trace says {seen[key]!r}")
        if said.get("finish_time") is not None and seen["finish_time"] is not None and \
                abs(said["finish_time"] - seen["finish_time"]) > 0.002:
            fail(f"match {number}: finish_time {said['finish_time']}, the trace says {seen['finish_time']}")
        said_deaths = [(d.get("victim"), d.get("killer")) for d in said.get("deaths", [])]
        if said_deaths != seen["deaths"]:
            fail(f"match {number}: deaths {said_deaths}, the trace says {seen['deaths']}")
        left = said.get("left")
        if not check_left:
            continue
        if left is None:
            fail(f"match {number}: no count of what the game left behind")
        else:
            for what, count in sorted(left.items()):
                if count != 0:
                    fail(f"match {number}: {count} {what} left behind after the game")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("traces", nargs="+")
    parser.add_argument("--revives", type=int, help="the --revives the game was run with")
    parser.add_argument("--summary", help="the JSON summary the game printed (one trace only)")
    parser.add_argument("--assets", default=str(ROOT / "assets"))
    args = parser.parse_args()
    rules = Rules(args.assets)
    summary = json.loads(pathlib.Path(args.summary).read_text()) if args.summary else None
    violations = []
    for trace in args.traces:
        violations += check_trace(trace, rules, args.revives, summary)
    for violation in violations:
        print(violation)
    if not violations:
        print(f"trace_rules: {len(args.traces)} trace(s) keep the rules")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
