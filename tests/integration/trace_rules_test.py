#!/usr/bin/env python3
"""The match-rule checker of scripts/soak: every reference trace keeps the rules, and a trace
broken in any one way the rules forbid is caught."""
import copy
import json
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
import trace_rules  # noqa: E402

REFERENCES = ROOT / "tests" / "fixtures" / "traces"


def load(name):
    return [json.loads(line) for line in (REFERENCES / name).read_text().splitlines() if line.strip()]


def index_of(lines, predicate):
    return next(i for i, line in enumerate(lines) if predicate(line))


def event(name, **fields):
    return lambda line: line.get("event") == name and all(line.get(k) == v for k, v in fields.items())


# Each break: (what it does, reference trace, change to its lines).
def drop_finish(lines):
    del lines[index_of(lines, event("OnGameFinished"))]


def killer_is_a_survivor(lines):
    lines[index_of(lines, event("death"))]["killer"] = 1


def kill_while_paused(lines):
    finished = index_of(lines, event("OnGameFinished"))
    death = dict(lines[index_of(lines, event("death"))], victim=3, killer=4, local=False)
    death.update(frame=lines[finished]["frame"], time=lines[finished]["time"])
    lines.insert(finished + 1, death)


def spawn_off_the_points(lines):
    lines[index_of(lines, event("spawn", index=3))]["position"] = [1.0, 0.0, 1.0]


def spawn_point_reused(lines):
    first = lines[index_of(lines, event("spawn", index=1))]
    lines[index_of(lines, event("spawn", index=2))]["position"] = list(first["position"])


def held_back_hunter_moves(lines):
    sample = lines[index_of(lines, event("sample"))]
    hunter = next(c for c in sample["characters"] if c["index"] == 6)
    hunter["position"][0] += 0.5


def win_before_the_timer(lines):
    for line in lines[index_of(lines, event("OnMatchPaused", isPause=True)):]:
        line["time"] -= 5.0


def dead_in_sample_while_alive(lines):
    sample = lines[index_of(lines, event("sample"))]
    sample["characters"][0]["alive"] = False


def order_swapped(lines):
    paused = index_of(lines, event("OnMatchPaused", isPause=True))
    lines[paused], lines[paused + 1] = lines[paused + 1], lines[paused]


def no_match_end(lines):
    del lines[index_of(lines, event("OnMatchEnded")):]


# (what is broken, the reference trace broken, how, what the checker must say)
BREAKS = [
    ("a finish is missing", "survivor-seed1.jsonl", drop_finish, "no finish follows"),
    ("a survivor kills", "survivor-seed1.jsonl", killer_is_a_survivor, "survivor 1 killed"),
    ("a kill while the match is paused", "survivor-seed1.jsonl", kill_while_paused, "while the match is not active"),
    ("a spawn off the spawn points", "survivor-seed1.jsonl", spawn_off_the_points, "no spawn point"),
    ("a spawn point drawn twice", "survivor-seed1.jsonl", spawn_point_reused, "already used"),
    ("a held-back hunter moves", "survivor-seed1.jsonl", held_back_hunter_moves, "held-back hunter 6 moved"),
    ("a survivor wins before the timer runs out", "survivor-autopilot-seed1.jsonl", win_before_the_timer,
     "the timer runs out at"),
    ("a sample disagrees with the deaths", "survivor-seed1.jsonl", dead_in_sample_while_alive, "sample says"),
    ("OnGameFinished before OnMatchPaused", "survivor-seed1.jsonl", order_swapped, "not right after OnMatchPaused"),
    ("the match never ends", "survivor-seed1.jsonl", no_match_end, "never ended"),
]


class TraceRulesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rules = trace_rules.Rules()
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def write(self, name, lines):
        path = pathlib.Path(self.folder.name) / name
        path.write_text("".join(json.dumps(line) + "\n" for line in lines))
        return path

    def test_every_reference_trace_keeps_the_rules(self):
        traces = sorted(REFERENCES.glob("*.jsonl"))
        self.assertGreater(len(traces), 0)
        for trace in traces:
            with self.subTest(trace=trace.name):
                self.assertEqual(trace_rules.check_trace(trace, self.rules, revives=0), [])

    def test_each_broken_rule_is_caught(self):
        for what, name, change, said in BREAKS:
            with self.subTest(what):
                lines = copy.deepcopy(load(name))
                self.assertEqual(trace_rules.check_trace(self.write(name, lines), self.rules, revives=0), [])
                change(lines)
                violations = trace_rules.check_trace(self.write(name, lines), self.rules, revives=0)
                self.assertTrue(any(said in v for v in violations), f"{said!r} not in {violations}")

    def test_revives_are_counted_against_what_was_asked(self):
        # The reference survivor was caught and closed the death window without a revive.
        path = REFERENCES / "survivor-seed1.jsonl"
        self.assertEqual(trace_rules.check_trace(path, self.rules, revives=0), [])
        self.assertNotEqual(trace_rules.check_trace(path, self.rules, revives=1), [])

    def test_summary_must_agree_with_the_trace_and_leave_nothing_behind(self):
        path = REFERENCES / "survivor-seed1.jsonl"
        lines = load(path.name)
        start = lines[0]["time"]
        deaths = [line for line in lines if line.get("event") == "death"]
        finish = [line for line in lines if line.get("event") == "OnGameFinished"][-1]
        good = {"matches": [{"side": "survivor", "outcome": "Death", "finish_time": round(finish["time"] - start, 3),
                             "deaths": [{"victim": d["victim"], "killer": d["killer"]} for d in deaths],
                             "left": {"objects": 0, "subscriptions": 0}}]}
        self.assertEqual(trace_rules.check_trace(path, self.rules, 0, good), [])
        for what, change in [("outcome", lambda m: m.update(outcome="Win")),
                             ("deaths", lambda m: m["deaths"].pop()),
                             ("objects left", lambda m: m["left"].update(objects=2)),
                             ("subscriptions left", lambda m: m["left"].update(subscriptions=1)),
                             ("no count", lambda m: m.pop("left"))]:
            with self.subTest(what):
                summary = copy.deepcopy(good)
                change(summary["matches"][0])
                self.assertNotEqual(trace_rules.check_trace(path, self.rules, 0, summary), [])


if __name__ == "__main__":
    unittest.main()
