// app/page/link.js under Node, with link_tool's interface (link_tool.cpp).
'use strict';
const fs = require('fs');
const link = require(process.argv[2]);
const [mode, suffix, ...rest] = process.argv.slice(3);
if (mode === 'encode') {
  const game = Number(rest[0]);
  for (const f of rest.slice(1)) fs.writeFileSync(f + suffix, link.encode(new Uint8Array(fs.readFileSync(f)), game));
} else {
  for (const f of rest) {
    try {
      const got = link.decode(fs.readFileSync(f, 'latin1'));
      fs.writeFileSync(`${f}${suffix}.text`, got.text);
      fs.writeFileSync(`${f}${suffix}.game`, String(got.game));
    } catch (e) {
      if (!(e instanceof link.LinkError)) throw e;
      fs.writeFileSync(`${f}${suffix}.error`, e.message);
    }
  }
}
