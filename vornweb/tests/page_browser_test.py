#!/usr/bin/env python3
"""The configurator page in a real browser engine (headless chromium through its WebDriver): the
sample's address shows the sized figures, Choose publishes the result, and a screenshot of the
page is written. Exits with 77 (skipped) when the browser, its driver or selenium is missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77


def main():
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support import expected_conditions
        from selenium.webdriver.support.ui import WebDriverWait
    except ImportError:
        print("skipped: python3-selenium is not installed")
        return SKIP
    browser = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not browser or not driver_path:
        print("skipped: chromium or its driver is not installed")
        return SKIP

    program, data, screenshot = os.environ["VORNWEB_PATH"], os.environ["VORNWEB_DATA"], os.environ["VORNWEB_SCREENSHOT"]
    work = tempfile.mkdtemp(prefix="vornweb-browser-")
    server = None
    driver = None
    try:
        port_file = os.path.join(work, "port")
        with open(os.path.join(work, "vornweb.log"), "w") as log:
            server = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--data", data, "--results",
                                       os.path.join(work, "results"), "--port-file", port_file],
                                      stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 15
        while not (os.path.exists(port_file) and os.path.getsize(port_file) > 0):
            if server.poll() is not None or time.monotonic() > deadline:
                with open(os.path.join(work, "vornweb.log")) as log:
                    raise RuntimeError("vornweb did not write its port file within 15 s; it printed: " + log.read())
            time.sleep(0.025)
        with open(port_file) as f:
            port = int(f.read())
        site = "http://127.0.0.1:%d/vh" % port

        options = webdriver.ChromeOptions()
        options.binary_location = browser
        for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=1100,1700",
                     "--user-data-dir=" + os.path.join(work, "profile")):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
        driver.set_page_load_timeout(30)

        session = "A1B2C3D4E5F60718293A4B5C6D7E8F90"
        driver.get(site + "/Dialogs/FamilySelection.aspx?zvsid=" + session +
                   "&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346")
        failures = []

        def expect(what, actual, wanted):
            if actual != wanted:
                failures.append("%s: %r, not %r" % (what, actual, wanted))

        for figure, wanted in (("n", "2.24 %"), ("ve", "1.3 l"), ("vwr", "3.0 l"), ("pst", "0.51 bar"),
                               ("p0", "0.8 bar"), ("pa", "1.4 bar"), ("pe", "2.50 bar"), ("vn", "8.8 l")):
            expect(figure, driver.find_element(By.ID, figure).text, wanted)
        expect("the diagram", len(driver.find_elements(By.CSS_SELECTOR, "svg.diagram rect.water")), 3)
        expect("the style sheet", driver.find_element(By.TAG_NAME, "header").value_of_css_property("background-color"),
               "rgba(11, 79, 108, 1)")
        recommended = driver.find_element(By.CSS_SELECTOR, "tr.recommended")
        expect("the recommended size", recommended.get_attribute("data-size"), "VX-EVN:2")
        expect("the preselected size", driver.find_element(By.CSS_SELECTOR, "input[name=size]:checked").get_attribute("value"),
               "VX-EVN:2")
        os.makedirs(os.path.dirname(screenshot), exist_ok=True)
        driver.save_screenshot(screenshot)

        try:
            urllib.request.urlopen(site + "/TempFiles/" + session + ".xml")
            failures.append("a result before the choice")
        except urllib.error.HTTPError as e:
            expect("the status before the choice", e.code, 404)

        driver.find_element(By.ID, "choose-selected").click()
        chosen = WebDriverWait(driver, 15).until(expected_conditions.presence_of_element_located((By.ID, "chosen")))
        expect("the confirmation", chosen.text.splitlines()[0],
               "Chosen: EV-N 12 (VX-EVN-12). Press OK in the plug-in's dialog to take it.")
        result = urllib.request.urlopen(site + "/TempFiles/" + session + ".xml").read().decode("windows-1252")
        for part in ("<ProductFamilyKey>VX-EVN</ProductFamilyKey>", "<SizeIndexInFamily>2</SizeIndexInFamily>",
                     "<warning>Set the pre-charge to 0.8 bar before filling.</warning>"):
            if part not in result:
                failures.append("the result lacks " + part + ":\n" + result)
        for failure in failures:
            print("FAIL: " + failure)
        print("screenshot: " + screenshot)
        return 1 if failures else 0
    finally:
        if driver:
            driver.quit()
        if server:
            server.terminate()
            server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
