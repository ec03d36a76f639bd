// Screenshot of the page for a person to look at: node look.js SITE OUT.png [wait ms]
const lib = require('./lib');
(async () => {
  const server = await lib.serve(process.argv[2]);
  const { browser, close } = await lib.launch();
  try {
    const page = await lib.openPage(browser, server.url);
    await new Promise((r) => setTimeout(r, Number(process.argv[4] || 4000)));
    console.log(JSON.stringify(await lib.probe(page).catch((e) => String(e))));
    console.log(page.errors.join('\n'));
    await page.screenshot({ path: process.argv[3] });
  } finally {
    await close();
    server.stop();
  }
})();
