-- Fixed rows of a new database. A new database holds no network: companies, feeders, samples and
-- results come from imports (or from whoever fills the database).

-- Structure version.
INSERT INTO "Version" ("Release", "Build") VALUES (5, 1);

-- The import lock: the row of the database as a whole, which an import holds locked (never changed)
-- while it compares and stores. A database without it gets it from its first import.
INSERT INTO "Locks" (GUID) VALUES (0);

-- Nominal voltages, kV: every standard value that a voltage is rounded to, and 0 for "none".
INSERT INTO "Unom" ("Unom") VALUES (0);
INSERT INTO "Unom" ("Unom") VALUES (0.22);
INSERT INTO "Unom" ("Unom") VALUES (0.38);
INSERT INTO "Unom" ("Unom") VALUES (0.66);
INSERT INTO "Unom" ("Unom") VALUES (3);
INSERT INTO "Unom" ("Unom") VALUES (6);
INSERT INTO "Unom" ("Unom") VALUES (10);
INSERT INTO "Unom" ("Unom") VALUES (15);
INSERT INTO "Unom" ("Unom") VALUES (20);
INSERT INTO "Unom" ("Unom") VALUES (27.5);
INSERT INTO "Unom" ("Unom") VALUES (35);
INSERT INTO "Unom" ("Unom") VALUES (60);
INSERT INTO "Unom" ("Unom") VALUES (110);
INSERT INTO "Unom" ("Unom") VALUES (150);
INSERT INTO "Unom" ("Unom") VALUES (220);
INSERT INTO "Unom" ("Unom") VALUES (330);
INSERT INTO "Unom" ("Unom") VALUES (500);
INSERT INTO "Unom" ("Unom") VALUES (1150);

-- Line structures; 0 is the default, used by lines without a structure of their own.
INSERT INTO "Structures" ("Ident", "Name", "ShortName") VALUES (0, 'Не задана', '-');
INSERT INTO "Structures" ("Ident", "Name", "ShortName") VALUES (1, 'Воздушная линия', 'ВЛ');
INSERT INTO "Structures" ("Ident", "Name", "ShortName") VALUES (2, 'Кабельная линия', 'КЛ');
INSERT INTO "Structures" ("Ident", "Name", "ShortName")
  VALUES (3, 'Воздушная линия с изолированными проводами', 'ВЛИ');

-- Balance groups (the generator "OwnersIdent" follows the identifiers given here).
INSERT INTO "Owners" ("Ident", "Name") VALUES (1, 'Сети предприятия');
INSERT INTO "Owners" ("Ident", "Name") VALUES (2, 'Сети потребителей');
INSERT INTO "Owners" ("Ident", "Name") VALUES (3, 'Сети сторонних организаций');
INSERT INTO "Owners" ("Ident", "Name") VALUES (4, 'Бесхозяйные сети');
INSERT INTO "Owners" ("Ident", "Name") VALUES (5, 'Транзит');

-- Service sample date 0: current loads, outside any period and never listed as a measurement date.
-- The key trigger would give a row with "Ident" 0 a generated key, so it is paused for this row.
ALTER TRIGGER "SamplesDates_BI" INACTIVE;
INSERT INTO "SamplesDates" ("Ident", "Name", "Period", "SampleDate1", "SampleDate2")
  VALUES (0, 'Текущие нагрузки', NULL, NULL, NULL);
ALTER TRIGGER "SamplesDates_BI" ACTIVE;
