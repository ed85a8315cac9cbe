#!/usr/bin/env python3
"""The HTML report in a real browser: Debian's chromium, driven through
chromedriver by selenium, with the network off. The page must fetch nothing
beyond its own file, sort, filter, search and page its table, open a file's
card with the difference of the two readings marked, and show the same
first rows with scripts off as its script draws. Screenshots of the page and
of a card are kept in the work folder.

usage: html_page_test.py --tova-scan PROGRAM --records GOLDEN.jsonl --work DIR
Exits 77 (a skip for ctest) when chromium, chromedriver or selenium is
missing.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SKIP = 77

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
except ImportError:
    webdriver = None

ARGS = None
# Files beside the golden records, so that the table has pages to turn.
BULK = 250


def bulk_records():
    """Records of plain files in one folder, of three kinds and many sizes."""
    kinds = [("well-formed", "none", None), ("damaged", "keep", "skipped"), ("not-wp5", "cannot", "skipped")]
    for k in range(BULK):
        status, recommendation, outcome = kinds[k % 3]
        yield {"schema": 1, "file": f"bulk/d{k:03}.wp", "status": status, "recommendation": recommendation,
               "size": 1000 + (k * 7919) % 5000, "words": (k * 31) % 400 if status != "not-wp5" else None,
               "repair_count": k % 5 if status == "damaged" else 0, "sha256": f"{k:064x}",
               "damage": ["text"] if status == "damaged" else [], "repair_outcome": outcome}


def chromium_and_driver():
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    return browser, driver


class HtmlPageInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        work = ARGS.work
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        records = os.path.join(work, "records.jsonl")
        with open(ARGS.records, encoding="utf-8") as golden, open(records, "w", encoding="utf-8") as out:
            out.write(golden.read())
            for r in bulk_records():
                out.write(json.dumps(r) + "\n")
        cls.page = os.path.join(work, "page.html")
        subprocess.run([ARGS.tova_scan, "report", "--html", cls.page, records], check=True)
        cls.url = "file://" + os.path.abspath(cls.page)
        cls.files = 10 + BULK

        browser, driver = chromium_and_driver()
        options = webdriver.ChromeOptions()
        options.binary_location = browser
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1280,1600", "--user-data-dir=" + tempfile.mkdtemp(dir=work)]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service(driver), options=options)
        cls.driver.execute_cdp_cmd("Network.enable", {})
        cls.driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                                   {"offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def setUp(self):
        self.driver.get("about:blank")
        self.driver.get_log("performance")  # what came before this test
        self.driver.get(self.url)
        self.assertTrue(self.driver.find_element(By.ID, "filters").is_displayed(), "the script did not run")

    def rows(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#rows tr")

    def column(self, index):
        return [r.find_elements(By.TAG_NAME, "td")[index].text for r in self.rows()]

    def shown(self):
        return self.driver.find_element(By.ID, "shown").text

    def test_the_page_asks_the_network_for_nothing(self):
        requests = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        self.assertEqual([u for u in requests if u not in ("about:blank", self.url)], [])
        self.assertIn(self.url, requests)
        # Neither the policy nor the page had anything to refuse.
        problems = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(problems, [])

    def test_sorting_by_a_column_orders_every_page(self):
        def sizes():
            return [int(s.replace(",", "")) if s else -1 for s in self.column(5)]

        size_head = self.driver.find_elements(By.CSS_SELECTOR, "#table thead th button")[5]
        size_head.click()
        first = sizes()
        self.assertEqual(first, sorted(first))
        self.driver.find_element(By.ID, "next").click()
        self.assertGreaterEqual(min(sizes()), max(first))
        size_head.click()
        self.assertEqual(sizes(), sorted(sizes(), reverse=True))
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#table thead th")[5].get_attribute("aria-sort"),
                         "descending")

    def test_filters_by_status_and_by_a_word(self):
        status = Select(self.driver.find_element(By.ID, "filter-status"))
        damaged = next(o for o in status.options if o.text.startswith("damaged "))
        status.select_by_value(damaged.get_attribute("value"))
        expected = int(damaged.text.split("(")[1].rstrip(")"))
        self.assertTrue(self.shown().startswith(f"Files 1–{min(expected, 100)} of {expected} chosen"), self.shown())
        self.assertEqual(set(self.column(1)), {"damaged"})
        search = self.driver.find_element(By.ID, "filter-text")
        search.send_keys("BUDGET")
        self.assertEqual(self.column(0), ["letters/1988/budget.wp"])
        status.select_by_value("-1")
        search.clear()
        search.send_keys("d24")
        self.assertEqual(self.column(0), [f"bulk/d{k}.wp" for k in range(240, 250)])
        self.driver.find_element(By.CSS_SELECTOR, "#filters button[type=reset]").click()
        self.assertTrue(self.shown().startswith(f"Files 1–100 of {self.files},"), self.shown())

    def test_a_folder_in_the_tree_filters_the_table(self):
        self.driver.find_element(By.CSS_SELECTOR, ".tree a[data-folder]").click()  # "." sorts first
        names = self.column(0)
        self.assertTrue(names and all("/" not in n for n in names), names)

    def test_a_card_opens_from_its_row_with_the_difference_marked(self):
        self.driver.find_element(By.ID, "filter-text").send_keys("budget")
        self.driver.find_element(By.LINK_TEXT, "letters/1988/budget.wp").click()
        anchor = self.driver.current_url.split("#")[1]
        card = self.driver.find_element(By.ID, anchor)
        self.assertTrue(card.is_displayed())
        self.assertEqual(len([c for c in self.driver.find_elements(By.CSS_SELECTOR, ".card") if c.is_displayed()]), 1)
        marked = {kind: [e.text for e in card.find_elements(By.CSS_SELECTOR, kind)]
                  for kind in ("ins", "del.gone", "del.lost", "mark")}
        self.assertIn("nineteen", marked["ins"])
        self.assertIn("xéQz", marked["del.gone"])
        self.assertIn("Sjaantje", marked["del.lost"])
        self.assertIn("**FIX**", marked["mark"])
        self.assertIn("**FIX** written", card.text)
        card.screenshot(os.path.join(ARGS.work, "html_card.png"))
        # The same anchor opens it in a fresh load.
        self.driver.get(self.url + "#" + anchor)
        self.assertTrue(self.driver.find_element(By.ID, anchor).is_displayed())

    def test_with_scripts_off_the_first_rows_are_those_the_script_draws(self):
        drawn = self.driver.find_element(By.ID, "rows").get_attribute("innerHTML")
        self.driver.save_screenshot(os.path.join(ARGS.work, "html_page.png"))
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            self.driver.get("about:blank")
            self.driver.get(self.url)
            self.assertFalse(self.driver.find_element(By.ID, "filters").is_displayed())
            self.assertEqual(self.driver.find_element(By.ID, "rows").get_attribute("innerHTML"), drawn)
            self.assertEqual(len(self.rows()), 100)
            self.assertTrue(self.driver.find_element(By.CSS_SELECTOR, "#summary svg").is_displayed())
        finally:
            self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--tova-scan", required=True)
    parser.add_argument("--records", required=True)
    parser.add_argument("--work", required=True)
    ARGS, rest = parser.parse_known_args()
    browser, driver = chromium_and_driver()
    missing = [name for name, found in (("selenium", webdriver), ("chromium", browser), ("chromedriver", driver))
               if not found]
    if missing:
        # Where CI runs, it installed them: missing there is a failure.
        print(("failed" if os.environ.get("CI") else "skipped") + ": no " + ", no ".join(missing) +
              " (tools/install_deps.sh test installs them)")
        return 1 if os.environ.get("CI") else SKIP
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
