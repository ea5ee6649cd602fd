"""Chromium behind one IPv6 address logging in while strangers of other IPv6 networks hold or churn the login places."""

import os
import sys
import time
import unittest

from crowded_logins_test import HelloFlood
from outside_clients_test import (
    IPV6_BROWSERS,
    MANY_IPV6_NETWORKS,
    OTHER_NETWORK,
    SITE,
    Chromium,
    DelayingRelay,
    ServerPort,
    in_a_network_of_its_own,
    wait_for,
)


@unittest.skipUnless(os.environ.get(IPV6_BROWSERS), "no device for browsers over IPv6")
class CrowdedIpv6Logins(ServerPort):
    def assert_browsers_behind_one_far_address_log_in(self, port, why):
        """Ten Chromium visitors behind one IPv6 address, whose router is 100 ms away, all log in."""
        with Chromium() as browser, DelayingRelay(port, 0.1, address=f"{OTHER_NETWORK}1") as office:
            outcomes = browser.evaluate(f"Visitor.crowd(10, '::1', {office.port})")
        print(f"{why}: {outcomes}", file=sys.stderr)
        # Milliseconds, or why a login failed.
        self.assertTrue(all(isinstance(outcome, float | int) for outcome in outcomes), outcomes)

    def test_browsers_behind_one_address_log_in_while_the_64s_of_a_site_hold_every_other_place(self):
        port = self.start_server("::", slots=32)
        site = [f"2001:db8:3:{number:x}::1" for number in range(256)]
        with HelloFlood(port, addresses=site) as flood:
            self.assertEqual(wait_for(lambda: len(flood.answered), len(site)), len(site))
            self.assert_browsers_behind_one_far_address_log_in(port, "the site's /64s holding")

    def test_browsers_behind_one_address_log_in_while_newcomers_churn_from_the_64s_of_a_site_or_of_many_networks(self):
        rates = [int(rate) for rate in os.environ.get("ZVX_CHURN_RATES", "100,500").split(",")]
        for network in (SITE, MANY_IPV6_NETWORKS):
            for rate in rates:
                with self.subTest(network=network, rate=rate):
                    port = self.start_server("::", slots=32)
                    with HelloFlood(port, rate=rate, network=network):
                        time.sleep(3)
                        self.assert_browsers_behind_one_far_address_log_in(port, f"{rate} newcomers a second from {network}")


if __name__ == "__main__":
    in_a_network_of_its_own()
    unittest.main()
