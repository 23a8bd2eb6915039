#!/usr/bin/env python3
"""The public leaderboard page in a real headless Chromium, against a real critter-server.

Players are seeded through the player service's own routes (one of them banned with the
operator's command); today's score-server bests are written into the database file, as the
score routes would after decrypting a game's submission.
"""
import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
TITLE_ID = "critterstack-local"
SVG_NAME = "<svg onload=alert(1)>"
IMG_NAME = "<img src=x onerror=alert(1)>"


class Server:
    """critter-server on a free loopback port with its own database folder."""

    def __init__(self, binary, config):
        self.folder = tempfile.TemporaryDirectory(prefix="critter-page-test-")
        self.db = os.path.join(self.folder.name, "scores.db")
        self.binary = binary
        self.log = open(os.path.join(self.folder.name, "server.log"), "w")
        self.process = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + self.db, "--config", config],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith("listening on "):
            self.stop()
            raise RuntimeError("critter-server did not start: " + line)
        self.url = line[len("listening on "):]

    def call(self, method, path, body=None, ticket=None):
        request = urllib.request.Request(self.url + path, method=method,
                                         data=None if body is None else json.dumps(body).encode())
        request.add_header("Content-Type", "application/json")
        if ticket:
            request.add_header("Authorization", "Ticket " + ticket)
        with urllib.request.urlopen(request, timeout=30) as reply:
            return json.load(reply)

    def admin(self, *words):
        subprocess.run([self.binary, "admin", "--db", "sqlite:" + self.db, *words], check=True)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()
        self.folder.cleanup()


def seed_player(server, custom_id, name, stats):
    login = server.call("POST", "/player/login",
                        {"titleId": TITLE_ID, "customId": custom_id, "createAccount": True})
    if name is not None:
        server.call("POST", "/player/display-name", {"displayName": name}, login["sessionTicket"])
    server.call("POST", "/player/statistics",
                {"statistics": [{"name": n, "value": v} for n, v in stats.items()]},
                login["sessionTicket"])
    return login["playerId"]


def both_terms(board, value):
    return {board + "_All": value, board + "_Month": value}


def seed_daily_bests(db_path):
    """Today's bests as the score routes store them: an account, its submission, its best."""
    now = int(time.time())
    today = now // 86400
    bests = [("dailyOne", IMG_NAME, 0, 2500, 20), ("dailyTwo", "Usagi", 0, 900, 31),
             ("dailyThree", "Risu", 1, 700, 9)]
    with sqlite3.connect(db_path) as db:
        for zoid, name, mode, height, count in bests:
            cursor = db.execute("INSERT INTO accounts (name, zoid, display_name, password_hash, created_at)"
                                " VALUES (?, ?, ?, 'unused', ?)", (zoid, zoid, name, now))
            db.execute("INSERT INTO scores (account_id, day, mode, height, count, display_name, client_time,"
                       " received_at) VALUES (?, ?, ?, ?, ?, ?, '2024-05-01 09:30:00Z', ?)",
                       (cursor.lastrowid, today, mode, height, count, name, now))
            db.execute("INSERT INTO daily_best (day, mode, zoid, height, count) VALUES (?, ?, ?, ?, ?)",
                       (today, mode, zoid, height, count))


def make_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    options.add_argument("--headless=new")
    options.add_argument("--disable-gpu")
    options.add_argument("--window-size=1280,900")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run its sandbox as root
    return webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)


def table(driver, body_id):
    rows = driver.find_elements(By.CSS_SELECTOR, "#%s tr" % body_id)
    return [tuple(cell.text for cell in row.find_elements(By.TAG_NAME, "td")) for row in rows]


class LeaderboardPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(ARGS.server, ARGS.config)
        try:
            seed_player(cls.server, "page-kuma", "Kuma",
                        {**both_terms("TowerHeight", 1234), **both_terms("TowerCount", 37)})
            seed_player(cls.server, "page-svg", SVG_NAME, both_terms("TowerHeight", 1200))
            seed_player(cls.server, "page-anon", None, both_terms("TowerHeight", 500))
            seed_player(cls.server, "page-veteran", "Veteran", {"TowerHeight_All": 5000})
            seed_player(cls.server, "page-chibi", "Chibi", both_terms("TowerHeightGroundSmall", 800))
            cheat = seed_player(cls.server, "page-cheat", "Cheat", both_terms("TowerHeight", 99999))
            cls.server.admin("user-data", "set", cheat, "leaderboard_ban", "true")
            seed_daily_bests(cls.server.db)
            cls.driver = make_browser()
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()

    def setUp(self):
        self.driver.set_window_size(1280, 900)
        self.driver.get(self.server.url + "/")

    def wait_for(self, body_id, expected):
        try:
            WebDriverWait(self.driver, 20).until(lambda d: table(d, body_id) == expected)
        except Exception:
            self.assertEqual(table(self.driver, body_id), expected)

    def press(self, label):
        self.driver.find_element(By.XPATH, "//button[normalize-space()='%s']" % label).click()

    def assert_no_alert(self):
        with self.assertRaises(NoAlertPresentException):
            self.driver.switch_to.alert.text

    def test_boards_follow_the_three_selectors(self):
        self.wait_for("board-rows", [("1", "Veteran", "50 m"), ("2", "Kuma", "12.34 m"),
                                     ("3", SVG_NAME, "12 m"), ("4", "No name", "5 m")])
        pressed = [b.text for b in self.driver.find_elements(By.CSS_SELECTOR, "button[aria-pressed=true]")]
        self.assertEqual(pressed, ["Normal ground", "Height", "All time"])

        self.press("This month")
        self.wait_for("board-rows", [("1", "Kuma", "12.34 m"), ("2", SVG_NAME, "12 m"), ("3", "No name", "5 m")])
        self.press("Animals")
        self.wait_for("board-rows", [("1", "Kuma", "37")])
        self.press("Small ground")
        self.wait_for("board-rows", [])
        self.assertEqual(self.driver.find_element(By.ID, "board-note").text, "Nobody is on this board yet.")
        self.press("Height")
        self.wait_for("board-rows", [("1", "Chibi", "8 m")])

    def test_todays_bests_per_ground_and_kind(self):
        self.wait_for("daily-rows", [("1", IMG_NAME, "25 m"), ("2", "Usagi", "9 m")])
        self.press("Animals")
        self.wait_for("daily-rows", [("1", "Usagi", "31"), ("2", IMG_NAME, "20")])
        self.press("Small ground")
        self.wait_for("daily-rows", [("1", "Risu", "9")])

    def test_names_are_shown_as_typed_and_run_nothing(self):
        self.wait_for("daily-rows", [("1", IMG_NAME, "25 m"), ("2", "Usagi", "9 m")])
        self.wait_for("board-rows", [("1", "Veteran", "50 m"), ("2", "Kuma", "12.34 m"),
                                     ("3", SVG_NAME, "12 m"), ("4", "No name", "5 m")])
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main img, main svg"), [])
        self.assert_no_alert()

    def test_a_phone_sized_window_needs_no_sideways_scrolling(self):
        self.driver.set_window_size(390, 844)
        self.driver.get(self.server.url + "/")
        self.wait_for("board-rows", [("1", "Veteran", "50 m"), ("2", "Kuma", "12.34 m"),
                                     ("3", SVG_NAME, "12 m"), ("4", "No name", "5 m")])
        overflow = self.driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth;")
        self.assertLessEqual(overflow, 0)
        value_cell = self.driver.find_element(By.CSS_SELECTOR, "#board-rows tr td.value")
        self.assertTrue(value_cell.is_displayed())
        if ARGS.screenshot:
            self.driver.save_screenshot(ARGS.screenshot)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True, help="the critter-server binary")
    parser.add_argument("--config", required=True, help="the server configuration file")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--screenshot", help="save the phone-sized page here")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
