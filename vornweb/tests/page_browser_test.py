#!/usr/bin/env python3
"""The configurator page in a real browser engine (headless chromium through its WebDriver), at the
size it has in the plug-in's dialog (920 x 540 CSS pixels): the sample's address shows the sized
figures with the recommended size's Choose button inside the first screen, that button publishes
the result, a name the page cannot read asks for the liquid and offers no Choose until it is
given, and a screenshot of the page is written. Exits with 77 (skipped) when the browser, its
driver or selenium is missing."""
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
        from selenium.webdriver.support.ui import Select, WebDriverWait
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
                     "--disable-component-update", "--disable-sync", "--window-size=920,540",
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

        # The window's inner size is the page's: the dialog gives it 920 x 540 CSS pixels.
        driver.set_window_size(920, 540)
        inner = driver.execute_script("return [window.innerWidth, window.innerHeight]")
        driver.set_window_size(920 + (920 - inner[0]), 540 + (540 - inner[1]))
        driver.get(driver.current_url)
        expect("the page's size", driver.execute_script("return [window.innerWidth, window.innerHeight]"), [920, 540])

        for figure, wanted in (("n", "2.24 %"), ("ve", "1.3 l"), ("vwr", "3.0 l"), ("pst", "0.50 bar"),
                               ("p0", "0.70 bar"), ("pa", "1.27 bar … 1.87 bar"), ("pe", "2.50 bar"), ("vn", "8.3 l")):
            expect(figure, driver.find_element(By.ID, figure).get_attribute("textContent"), wanted)
        expect("the diagram", len(driver.find_elements(By.CSS_SELECTOR, "svg.diagram rect.water")), 3)
        expect("the style sheet", driver.find_element(By.TAG_NAME, "header").value_of_css_property("background-color"),
               "rgba(11, 79, 108, 1)")
        recommended = driver.find_element(By.CSS_SELECTOR, "tr.recommended")
        expect("the recommended size", recommended.get_attribute("data-size"), "VX-EVN:2")
        expect("no preselected size", len(driver.find_elements(By.CSS_SELECTOR, "input[type=radio]")), 0)
        expect("the status before the choice", driver.find_element(By.ID, "not-chosen").text,
               "No size selected yet: press Choose beside a size.")
        # The recommendation's button lies wholly inside the first screen, without scrolling.
        button = driver.find_element(By.ID, "choose-recommended")
        box = driver.execute_script("var r = arguments[0].getBoundingClientRect();"
                                    "return [r.left, r.top, r.right, r.bottom, window.scrollY];", button)
        if not (box[4] == 0 and box[0] >= 0 and box[1] >= 0 and box[2] <= 920 and box[3] <= 540):
            failures.append("the recommended Choose button is not inside the first 920 x 540 screen: %r" % box)
        expect("the recommendation", driver.find_element(By.ID, "recommendation").text.split(" Choose")[0],
               "Recommended: EV-N 12 VX-EVN-12 · Vn 8.3 l → 12 l · set p0 to 0.70 bar · fill to 1.27 bar … 1.87 bar")
        os.makedirs(os.path.dirname(screenshot), exist_ok=True)
        driver.save_screenshot(screenshot)

        try:
            urllib.request.urlopen(site + "/TempFiles/" + session + ".xml")
            failures.append("a result before the choice")
        except urllib.error.HTTPError as e:
            expect("the status before the choice", e.code, 404)

        button.click()
        chosen = WebDriverWait(driver, 15).until(expected_conditions.presence_of_element_located((By.ID, "chosen")))
        expect("the confirmation", chosen.text.splitlines()[0],
               "Chosen: EV-N 12 (VX-EVN-12). Press OK in the plug-in's dialog to take it.")
        result = urllib.request.urlopen(site + "/TempFiles/" + session + ".xml").read().decode("windows-1252")
        for part in ("<ProductFamilyKey>VX-EVN</ProductFamilyKey>", "<SizeIndexInFamily>2</SizeIndexInFamily>",
                     "<warning>Set the pre-charge to 0.70 bar before filling.</warning>"):
            if part not in result:
                failures.append("the result lacks " + part + ":\n" + result)

        # A name the page cannot read: the list, no Choose, until the liquid is chosen there.
        other = "B1B2C3D4E5F60718293A4B5C6D7E8F90"
        driver.get(site + "/Dialogs/FamilySelection.aspx?zvsid=" + other +
                   "&c=VORN%5fexpves&ln=Glycol%2030%25&ts=90&tr=70&nh=8&nv=2100")
        listed = driver.find_element(By.ID, "liquid-list")
        if "The liquid \"Glycol 30%\" cannot be read" not in listed.text:
            failures.append("the list does not say which name it could not read: " + listed.text)
        expect("Choose buttons before the liquid is chosen",
               len([b for b in driver.find_elements(By.TAG_NAME, "button") if b.text == "Choose"]), 0)
        Select(listed.find_element(By.NAME, "lk")).select_by_value("pg")
        share = listed.find_element(By.NAME, "lp")
        share.send_keys("35")
        listed.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        WebDriverWait(driver, 15).until(expected_conditions.presence_of_element_located((By.ID, "choose-recommended")))
        expect("the liquid chosen", "for propylene glycol 35 % by volume" in driver.find_element(By.ID, "n").find_element(
            By.XPATH, "..").text, True)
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
